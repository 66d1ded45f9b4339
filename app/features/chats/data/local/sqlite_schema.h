#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace veltro {

class SqliteSession;

enum class SqlType { Text, Integer, Boolean };

// One column as the table declares it.
struct ColumnDef {
    const char* name;       // SQL name
    const char* fieldName;  // the row record's field (lower camel case)
    SqlType type;
    bool nullable;
    const char* defaultSql;  // SQL literal, or nullptr for none
    bool requiredOnInsert() const { return !nullable && !defaultSql; }
    // Quoted name, type, NULL / NOT NULL, DEFAULT and CHECK, as CREATE and ADD COLUMN write it.
    QByteArray definition() const;
};

struct TableDef {
    const char* name;
    std::vector<ColumnDef> columns;
    std::vector<const char*> primaryKey;

    const ColumnDef* column(const char* sqlName) const;
    bool isKey(const ColumnDef& column) const;
    QByteArray createSql() const;
    QByteArray addColumnSql(const char* sqlName) const;
};

// The column lists of the six tables, in declared order:
// X(field, "sql_name", type, nullable, default literal or nullptr).
#define VELTRO_CHATS_COLUMNS(X)                                   \
    X(id, "id", Text, false, nullptr)                             \
    X(type, "type", Text, false, nullptr)                         \
    X(title, "title", Text, false, "''")                          \
    X(membersJson, "members_json", Text, false, "'[]'")           \
    X(rolesJson, "roles_json", Text, false, "'{}'")               \
    X(lastSeq, "last_seq", Integer, false, "0")                   \
    X(lastReadSeq, "last_read_seq", Integer, false, "0")          \
    X(peerLastReadSeq, "peer_last_read_seq", Integer, false, "0") \
    X(unreadCount, "unread_count", Integer, false, "0")           \
    X(lastMessageJson, "last_message_json", Text, true, nullptr)  \
    X(lastActivityMs, "last_activity_ms", Integer, true, nullptr) \
    X(pinnedSeq, "pinned_seq", Integer, true, nullptr)            \
    X(username, "username", Text, true, nullptr)                  \
    X(subscriberCount, "subscriber_count", Integer, false, "0")   \
    X(myRole, "my_role", Text, true, nullptr)                     \
    X(createdBy, "created_by", Text, true, nullptr)               \
    X(avatarKey, "avatar_key", Text, true, nullptr)               \
    X(pinned, "pinned", Boolean, false, "0")                      \
    X(muted, "muted", Boolean, false, "0")                        \
    X(archived, "archived", Boolean, false, "0")

#define VELTRO_MESSAGES_COLUMNS(X)                           \
    X(chatId, "chat_id", Text, false, nullptr)               \
    X(seq, "seq", Integer, false, nullptr)                   \
    X(senderId, "sender_id", Text, false, nullptr)           \
    X(kind, "kind", Text, false, "'text'")                   \
    X(content, "content", Text, false, "''")                 \
    X(replyToSeq, "reply_to_seq", Integer, true, nullptr)    \
    X(createdAtMs, "created_at_ms", Integer, false, nullptr) \
    X(editedAtMs, "edited_at_ms", Integer, true, nullptr)    \
    X(deletedAtMs, "deleted_at_ms", Integer, true, nullptr)  \
    X(clientMsgId, "client_msg_id", Text, true, nullptr)     \
    X(serverId, "server_id", Text, true, nullptr)            \
    X(status, "status", Text, false, "'sent'")               \
    X(pollId, "poll_id", Text, true, nullptr)                \
    X(reactionsJson, "reactions_json", Text, true, nullptr)  \
    X(readCount, "read_count", Integer, false, "0")          \
    X(hiddenLocally, "hidden_locally", Boolean, false, "0")

#define VELTRO_OUTBOX_COLUMNS(X)                                     \
    X(clientMsgId, "client_msg_id", Text, false, nullptr)            \
    X(chatId, "chat_id", Text, false, nullptr)                       \
    X(content, "content", Text, false, nullptr)                      \
    X(replyToSeq, "reply_to_seq", Integer, true, nullptr)            \
    X(createdAtMs, "created_at_ms", Integer, false, nullptr)         \
    X(status, "status", Text, false, "'pending'")                    \
    X(kind, "kind", Text, false, "'text'")                           \
    X(localPath, "local_path", Text, true, nullptr)                  \
    X(thumbPath, "thumb_path", Text, true, nullptr)                  \
    X(mime, "mime", Text, true, nullptr)                             \
    X(width, "width", Integer, true, nullptr)                        \
    X(height, "height", Integer, true, nullptr)                      \
    X(size, "size", Integer, true, nullptr)                          \
    X(durationMs, "duration_ms", Integer, true, nullptr)             \
    X(thumbSize, "thumb_size", Integer, true, nullptr)               \
    X(caption, "caption", Text, true, nullptr)                       \
    X(name, "name", Text, true, nullptr)                             \
    X(attachmentId, "attachment_id", Text, true, nullptr)            \
    X(forwardedFromJson, "forwarded_from_json", Text, true, nullptr) \
    X(mediaGroupId, "media_group_id", Text, true, nullptr)

#define VELTRO_MEDIA_LOCAL_COLUMNS(X)               \
    X(key, "key", Text, false, nullptr)             \
    X(localPath, "local_path", Text, true, nullptr) \
    X(thumbPath, "thumb_path", Text, true, nullptr)

#define VELTRO_DRAFTS_COLUMNS(X)                \
    X(chatId, "chat_id", Text, false, nullptr)  \
    X(content, "content", Text, false, nullptr) \
    X(updatedAtMs, "updated_at_ms", Integer, false, nullptr)

#define VELTRO_SYNC_STATE_COLUMNS(X)           \
    X(chatId, "chat_id", Text, false, nullptr) \
    X(updCursorMs, "upd_cursor_ms", Integer, false, "0")

const TableDef& chatsTable();
const TableDef& messagesTable();
const TableDef& outboxTable();
const TableDef& mediaLocalTable();
const TableDef& draftsTable();
const TableDef& syncStateTable();
// The six tables in the order in which a new file creates them.
const std::vector<const TableDef*>& allTables();

// Creating a new file and upgrading an older one. Both run inside the caller's transaction.
namespace schema {
inline constexpr qint64 kVersion = 17;
void createAll(SqliteSession& session);
void upgrade(SqliteSession& session, qint64 from, qint64 to);
// The indexes that serve lookups by client id and poll id (not part of any older version).
void createIndexes(SqliteSession& session);
// Brings the file to the current version, all in one transaction. A file of a newer version
// is refused untouched: this client cannot know what its later steps changed.
void prepare(SqliteSession& session);
}  // namespace schema

}  // namespace veltro
