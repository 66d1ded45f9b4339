#pragma once

// Conversions between the chat model and the rows of the chat database.

#include "features/chats/data/chat.h"
#include "features/chats/data/local/media_local_paths.h"
#include "features/chats/data/local/outbox_item.h"
#include "features/chats/data/local/sqlite_rows.h"
#include "features/chats/data/message.h"

#include <QHash>
#include <QSet>

namespace veltro::sqlite_mapping {

// Every column of the chat; the preview goes to `last_message_json` and its time, in
// milliseconds, to `last_activity_ms` (both NULL without a preview).
ChatsCompanion chatCompanion(const Chat& chat);
// Fails when a JSON column does not decode to its shape (array, object, object).
Chat toChat(const ChatRow& row);

// The members of a chat as `members_json` holds them; fails when it is not a JSON array.
QList<User> toMembers(const QString& membersJson);

// toChat for the rows of one read of many chats: a member stored alike in several chats (the
// user is in every one) is decoded once and its texts are shared by all of them.
class ChatDecoder {
public:
    Chat operator()(const ChatRow& row);

private:
    struct Member {
        Json stored;
        User user;
    };
    QList<User> membersOf(const QString& membersJson);
    QString shared(const QString& text);
    QHash<QString, Member> m_members;  // by id
    QSet<QString> m_texts;
};
QString previewJson(const LastMessagePreview& preview);

// Every column but `hidden_locally`, which only hiding writes: a new row starts visible and an
// existing row keeps its flag.
MessagesCompanion messageCompanion(const Message& message);
Message toMessage(const MessageRow& row);

OutboxCompanion outboxCompanion(const OutboxItem& item);
// Fails when `forwarded_from_json` is not JSON.
OutboxItem toOutbox(const OutboxData& row);

DateTime timeFromMillis(qint64 ms);

}  // namespace veltro::sqlite_mapping
