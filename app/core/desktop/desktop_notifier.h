#pragma once

#include "core/desktop/new_foreign_message.h"
#include "core/desktop/window_controller.h"
#include "platform/desktop_notifications.h"

#include <QHash>
#include <QObject>

#include <chrono>
#include <functional>

namespace veltro {

// Desktop notifications of messages from others, and the one-off tray notice. A message is
// announced only while the main window lacks the focus, its chat is not muted and
// do-not-disturb is off, and at most once per chat per throttle interval; a click shows the
// window and opens the chat.
class DesktopNotifier final : public QObject {
    Q_OBJECT
public:
    struct Inputs {
        std::function<bool()> doNotDisturb;
        // Goes to the chat (start-up: the router to "/chats/" + id).
        std::function<void(const QString& chatId)> openChat;
        // Milliseconds of a clock that only moves forward.
        std::function<qint64()> nowMs = steadyNowMs;
        std::chrono::milliseconds throttle{3000};
    };

    DesktopNotifier(platform::DesktopNotifications& notifications, WindowController& window,
                    Inputs inputs, QObject* parent = nullptr);

    // Follows a new stream of messages from others, dropping the earlier one:
    // init(syncService, &SyncService::newForeignMessage).
    template <class Sender, class Signal>
    void init(const Sender* sender, Signal signal) {
        dispose();
        m_clicksEnabled = true;
        m_subscription = connect(sender, signal, this, &DesktopNotifier::onMessage);
    }
    void dispose();

    void showTrayHint();
    static QString bodyFor(const QString& kind, const QString& text);
    static qint64 steadyNowMs();

    // One new message from someone else (the stream's handler; not a slot, so the record's
    // meta-type stays the business of its publisher).
    void onMessage(const NewForeignMessage& message);

private:
    void show(const QString& body, const QString& chatId, const QString& title);
    void onClicked(const QString& chatId);

    platform::DesktopNotifications& m_notifications;
    WindowController& m_window;
    Inputs m_inputs;
    bool m_setUp = false;
    bool m_clicksEnabled = false;
    QHash<QString, qint64> m_lastShownMs;
    QMetaObject::Connection m_subscription;
};

}  // namespace veltro
