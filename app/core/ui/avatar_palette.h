#pragma once

#include "core/theme/color_scheme.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QString>

namespace veltro {

// One or two letters of a name for an avatar: "?" for a blank name, else the first grapheme of
// the first word, and of the second when there is one, in upper case.
QString initialsOf(const QString& name);

// The avatar colour of an id: a 31-based hash of its UTF-16 units picks one of seven colours
// (primary, tertiary, secondary of the scheme, then teal, deep purple, orange, pink).
QColor avatarColor(const QString& seed, const ColorScheme& scheme);

// The two functions for the screens (QML singleton `Avatars`), under the current theme.
class Avatars : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE QString initialsOf(const QString& name) const { return veltro::initialsOf(name); }
    Q_INVOKABLE QColor colorOf(const QString& seed, const veltro::ColorScheme& scheme) const {
        return veltro::avatarColor(seed, scheme);
    }
};

}  // namespace veltro
