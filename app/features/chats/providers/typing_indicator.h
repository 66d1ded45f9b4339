#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

namespace veltro {

// Who is typing in one chat, from the socket's "typing" events (handed on by TypingFrames): the
// name of the last other user who typed, until that user's message arrives or `timeout` passes
// without another typing event.
class TypingIndicator : public QObject {
    Q_OBJECT
public:
    TypingIndicator(QString chatId, std::function<QString()> currentUserId,
                    std::chrono::milliseconds timeout, QObject* parent = nullptr);

    QString chatId() const { return m_chatId; }
    // False until the first typing event of this chat.
    bool hasValue() const { return m_hasValue; }
    // The typing user's name, or none.
    std::optional<QString> typingUser() const { return m_shown; }
    std::chrono::milliseconds timeout() const { return m_timeout; }

    // A typing event of this chat.
    void onTyping(std::optional<QString> userId, std::optional<QString> username);
    // A message of this chat arrived.
    void onMessage(std::optional<QString> senderId);

signals:
    void changed();

private:
    void show(std::optional<QString> name);

    QString m_chatId;
    std::function<QString()> m_currentUserId;
    std::chrono::milliseconds m_timeout;
    QTimer m_timer;
    std::optional<QString> m_typingUserId;
    std::optional<QString> m_shown;
    bool m_hasValue = false;
};

}  // namespace veltro
