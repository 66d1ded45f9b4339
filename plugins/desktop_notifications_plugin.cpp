/*
 * Sends each notification as an asynchronous D-Bus call and routes the server's later signals back
 * to the caller's callbacks. The id in the reply to Notify ties the two together: it keys the
 * callbacks in the table, a click looks them up, and a close removes them.
 */
#include "desktop_notifications_plugin.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDebug>
#include <QLoggingCategory>
#include <QVariantMap>

namespace veltro::plugins {

namespace {
Q_LOGGING_CATEGORY(lcNotify, "veltro.notifications", QtInfoMsg)
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
}  // namespace

DbusDesktopNotifications::DbusDesktopNotifications() = default;

// Subscribed with the first notification, not at start: reaching the bus costs the program's
// start-up several milliseconds, and the answers only matter once something was shown.
void DbusDesktopNotifications::listenForAnswers() {
    if (m_listening) return;
    m_listening = true;
    auto bus = QDBusConnection::sessionBus();
    bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                SLOT(onActionInvoked(uint, QString)));
    bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                SLOT(onNotificationClosed(uint, uint)));
}

QString DbusDesktopNotifications::escapeBody(const QString& body) {
    return body.toHtmlEscaped();
}

void DbusDesktopNotifications::show(const QString& title, const QString& body,
                                    std::function<void()> onClick, std::function<void()> onClose) {
    listenForAnswers();
    auto message =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // The arguments follow the order and types of the Notify call, hence the explicit uint and
    // int. The 0 asks for a new notification instead of replacing one, and -1 leaves the expiry to
    // the server. Actions are pairs of key and label; "default" is the key onActionInvoked
    // accepts.
    message << m_appName << uint(0) << QString() << title << escapeBody(body)
            << QStringList{QStringLiteral("default"), QStringLiteral("Открыть")} << QVariantMap()
            << int(-1);
    auto* watcher =
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, watcher, callbacks = Callbacks{std::move(onClick), std::move(onClose)}] {
                // Deleted later, not at once, because the watcher is still emitting the signal
                // handled here.
                watcher->deleteLater();
                QDBusPendingReply<uint> reply = *watcher;
                if (reply.isError()) {
                    qCDebug(lcNotify).noquote()
                        << "notification failed:" << reply.error().message();
                    // Without an id nothing can be matched later, so neither callback of a failed
                    // notification ever runs.
                    return;
                }
                m_callbacks.insert(reply.value(), callbacks);
            });
}

void DbusDesktopNotifications::onActionInvoked(uint id, const QString& action) {
    const auto it = m_callbacks.constFind(id);
    // The entry stays after a click; only the close signal takes it out.
    if (it == m_callbacks.constEnd() || action != QLatin1String("default")) return;
    if (it->onClick) it->onClick();
}

void DbusDesktopNotifications::onNotificationClosed(uint id, uint) {
    // An unknown id yields empty callbacks, so nothing is called for it.
    const auto callbacks = m_callbacks.take(id);
    if (callbacks.onClose) callbacks.onClose();
}

}  // namespace veltro::plugins
