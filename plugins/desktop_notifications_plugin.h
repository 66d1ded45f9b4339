/*
 * Holds the click and close callbacks of shown notifications until the bus reports them closed.
 * Call setup before show, which sends the name stored there.
 */
#pragma once

#include "platform/desktop_notifications.h"

#include <QHash>
#include <QObject>

namespace veltro::plugins {

// Desktop notifications over org.freedesktop.Notifications on the session bus.
class DbusDesktopNotifications final : public QObject, public platform::DesktopNotifications {
    Q_OBJECT
public:
    DbusDesktopNotifications();

    void setup(const QString& appName) override { m_appName = appName; }
    void show(const QString& title, const QString& body, std::function<void()> onClick,
              std::function<void()> onClose) override;

    // Notification servers may render markup in the body.
    static QString escapeBody(const QString& body);

private Q_SLOTS:
    // The bus connection finds both slots by their signature text, so a changed parameter type
    // must also be changed in the SLOT strings.
    void onActionInvoked(uint id, const QString& action);
    void onNotificationClosed(uint id, uint reason);

private:
    struct Callbacks {
        std::function<void()> onClick;
        std::function<void()> onClose;
    };
    void listenForAnswers();

    bool m_listening = false;
    QString m_appName;
    QHash<uint, Callbacks> m_callbacks;
};

}  // namespace veltro::plugins
