/*
 * Offers the current look to QML as one object whose colour properties change while a fade runs.
 * Mode and desktop preference come from two objects it observes but does not own, and its private
 * update() and animateTo() turn their changes into new colour values. `colors` and `chat` share a
 * single notify signal because they are always replaced together.
 */
#pragma once

#include "core/theme/app_theme.h"
#include "core/theme/theme_mode_provider.h"
#include "core/theme/type_scale.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>

#include <chrono>

class QQmlEngine;
class QJSEngine;
class QVariantAnimation;

namespace veltro {

class SystemColorScheme;

// The look the screens draw with (QML singleton `Theme`): the user's mode applied over the
// desktop's preference, with colour changes animated, and the type scale.
class ThemeController : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Theme)
    QML_SINGLETON
    Q_PROPERTY(QString mode READ modeText WRITE setModeText NOTIFY modeChanged)
    Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)
    Q_PROPERTY(veltro::ColorScheme colors READ colors NOTIFY colorsChanged)
    Q_PROPERTY(veltro::ChatTheme chat READ chat NOTIFY colorsChanged)
    Q_PROPERTY(veltro::TypeScale type READ type CONSTANT)
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
    Q_PROPERTY(QString iconFontFamily READ iconFontFamily CONSTANT)
public:
    struct Settings {
        // Length of a colour fade; zero or less switches the colours at once.
        std::chrono::milliseconds animation{200};
    };

    // Neither argument is owned; `system` may be null (the desktop then counts as light).
    ThemeController(ThemeModeNotifier* mode, SystemColorScheme* system, Settings settings,
                    QObject* parent = nullptr);
    ThemeController(ThemeModeNotifier* mode, SystemColorScheme* system, QObject* parent = nullptr)
        : ThemeController(mode, system, Settings{}, parent) {}

    // Factory that the QML engine calls for the singleton; it hands out the controller registered
    // with that engine's ScreenServices instead of making one.
    static ThemeController* create(QQmlEngine* engine, QJSEngine*);

    QString modeText() const;
    void setModeText(const QString& text);
    bool dark() const { return m_dark; }
    // Returned by value, so a caller keeps a snapshot and must read again after colorsChanged.
    ColorScheme colors() const { return m_colors; }
    ChatTheme chat() const { return m_chat; }
    TypeScale type() const { return {}; }
    QString fontFamily() const { return AppTheme::kFontFamily; }
    QString iconFontFamily() const { return AppTheme::kIconFontFamily; }
    bool animating() const;

signals:
    void modeChanged();
    void darkChanged();
    // Emitted many times during one fade, so handlers should stay cheap.
    void colorsChanged();

private:
    void update();
    void animateTo(const AppTheme& target);

    // QPointer becomes null when its object is destroyed, so the null checks in the code also
    // cover a notifier that goes away first.
    QPointer<ThemeModeNotifier> m_mode;
    QPointer<SystemColorScheme> m_system;
    Settings m_settings;
    // The brightness being headed for. It changes when a fade starts, whereas m_colors.dark flips
    // only midway.
    bool m_dark = false;
    ColorScheme m_colors;
    ChatTheme m_chat;
    // A child of this object, deleted with it and reused for every fade.
    QVariantAnimation* m_animation;
};

}  // namespace veltro
