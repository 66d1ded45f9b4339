#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QUrl>

namespace veltro {

// The addresses of the engine's media pictures for QML (singleton `MediaPictures`): a file of
// the media folder, or a web address, each decoded at the size its Image asks for
// (`sourceSize`). `fit` is "cover" or "contain".
class MediaPictures : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    Q_INVOKABLE QUrl local(const QString& path, const QString& fit = QStringLiteral("cover")) const;
    Q_INVOKABLE QUrl web(const QUrl& url, const QString& fit = QStringLiteral("cover"),
                         int attempt = 0) const;
};

}  // namespace veltro
