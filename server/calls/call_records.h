// The record a call leaves in its dialog: one message of kind "call" once the call is over.
#pragma once

#include <QHash>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace veltro::server {

class ChatService;

// Follows the calls through their signalling. The caller is the record's sender, so "own" in
// the caller's view is the outgoing call.
class CallRecords {
public:
    explicit CallRecords(ChatService& chats) : m_chats(chats) {}

    void invited(const QString& callId, qint64 chatId, qint64 callerId, bool video);
    void accepted(const QString& callId, qint64 chatId);
    // A refusal ends the call unanswered, unless it was the busy answer to a second call.
    void rejected(const QString& callId, qint64 chatId, const QString& reason);
    void hungUp(const QString& callId, qint64 chatId, qint64 userId,
                std::optional<qint64> durationMs);

private:
    struct Call {
        qint64 chatId = 0;
        qint64 callerId = 0;
        bool video = false;
        bool accepted = false;
    };
    // The call of that id in that chat, taken out of the running ones.
    std::optional<Call> take(const QString& callId, qint64 chatId);
    void record(const QString& callId, const Call& call, const QString& status,
                std::optional<qint64> durationMs);

    ChatService& m_chats;
    QHash<QString, Call> m_running;
};

}  // namespace veltro::server
