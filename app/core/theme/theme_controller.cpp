/*
 * Decides whether the look is light or dark and fades the colours when that changes. A change of
 * the user's mode or of the desktop preference leads to update(), which works out the brightness
 * and, if it differs, calls animateTo(). That moves m_colors and m_chat together from their
 * present values to the target and emits colorsChanged at each step, so QML bindings follow the
 * fade.
 */
#include "core/theme/theme_controller.h"

#include "core/theme/system_color_scheme.h"
#include "core/ui/screen_services.h"

#include <QEasingCurve>
#include <QQmlEngine>
#include <QVariantAnimation>

namespace veltro {

ThemeController::ThemeController(ThemeModeNotifier* mode, SystemColorScheme* system,
                                 Settings settings, QObject* parent)
    : QObject(parent),
      m_mode(mode),
      m_system(system),
      m_settings(settings),
      m_animation(new QVariantAnimation(this)) {
    const auto& start = AppTheme::light();
    m_colors = start.colors;
    m_chat = chatThemeOf(start.chat);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setEasingCurve(QEasingCurve::InOutCubic);
    if (m_mode) {
        connect(m_mode, &ThemeModeNotifier::modeChanged, this, [this] {
            emit modeChanged();
            update();
        });
    }
    if (m_system)
        connect(m_system, &SystemColorScheme::prefersDarkChanged, this, &ThemeController::update);
    // The first look is set without animation.
    const bool dark =
        m_mode && (m_mode->mode() == ThemeMode::Dark ||
                   (m_mode->mode() == ThemeMode::System && m_system && m_system->prefersDark()));
    // Assigned directly and without signals, as nothing can be connected to this object during
    // construction.
    if (dark) {
        m_dark = true;
        m_colors = AppTheme::dark().colors;
        m_chat = chatThemeOf(AppTheme::dark().chat);
    }
}

ThemeController* ThemeController::create(QQmlEngine* engine, QJSEngine*) {
    auto* theme = ScreenServices::of(engine).theme();
    // QML would otherwise be free to delete an object returned by a singleton factory, although it
    // belongs to the C++ side.
    QJSEngine::setObjectOwnership(theme, QJSEngine::CppOwnership);
    return theme;
}

QString ThemeController::modeText() const {
    return themeModeText(m_mode ? m_mode->mode() : ThemeMode::System);
}

void ThemeController::setModeText(const QString& text) {
    if (!m_mode) return;
    // Any text besides "light" and "dark" selects the system mode, so a mistyped value is not
    // rejected.
    if (text == QLatin1String("light"))
        m_mode->set(ThemeMode::Light);
    else if (text == QLatin1String("dark"))
        m_mode->set(ThemeMode::Dark);
    else
        m_mode->set(ThemeMode::System);
}

bool ThemeController::animating() const {
    return m_animation->state() == QAbstractAnimation::Running;
}

void ThemeController::update() {
    const ThemeMode mode = m_mode ? m_mode->mode() : ThemeMode::System;
    const bool dark = mode == ThemeMode::Dark ||
                      (mode == ThemeMode::System && m_system && m_system->prefersDark());
    // Switching from system to dark on a dark desktop changes the mode but not the brightness, so
    // no fade starts.
    if (dark == m_dark) return;
    m_dark = dark;
    // Listeners run before the fade begins: dark() is already new while colors() still holds the
    // old look.
    emit darkChanged();
    animateTo(dark ? AppTheme::dark() : AppTheme::light());
}

void ThemeController::animateTo(const AppTheme& target) {
    m_animation->stop();
    // Drops the handlers of the previous fade, which captured other end colours and would keep
    // writing them beside the new ones.
    m_animation->disconnect(this);
    // Starting from the colours on screen lets a fade interrupted halfway turn round without a
    // jump.
    const ColorScheme fromColors = m_colors;
    const ChatTheme fromChat = m_chat;
    const ColorScheme toColors = target.colors;
    const ChatTheme toChat = chatThemeOf(target.chat);
    if (m_settings.animation.count() <= 0) {
        m_colors = toColors;
        m_chat = toChat;
        emit colorsChanged();
        return;
    }
    m_animation->setDuration(int(m_settings.animation.count()));
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this, fromColors, fromChat, toColors, toChat](const QVariant& value) {
                // The value is already eased: a quarter of the way through the duration,
                // InOutCubic gives 4 × 0.25³ = 0.0625.
                const double t = value.toDouble();
                m_colors = fromColors.lerp(toColors, t);
                m_chat = fromChat.lerp(toChat, t);
                emit colorsChanged();
            });
    // Ends on the target's own values rather than on an interpolated result.
    connect(m_animation, &QVariantAnimation::finished, this, [this, toColors, toChat] {
        m_colors = toColors;
        m_chat = toChat;
        emit colorsChanged();
    });
    m_animation->start();
}

}  // namespace veltro
