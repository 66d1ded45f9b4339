#pragma once

#include "features/chats/data/chat.h"
#include "features/chats/data/message.h"

#include <QtQml/qqmlregistration.h>
#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QVariant>

namespace veltro {

// The records the list models hand to QML, one per row under the role "record". Plain fields
// read as themselves (absent ones as null); the records a message or chat carries (media, poll,
// reactions, forward, link preview, location, call, system event, members, the last message)
// read as objects keyed by their field names, in their stored form.

class MessageRecord {
    Q_GADGET
    QML_VALUE_TYPE(messageRecord)
    Q_PROPERTY(QString chatId READ chatId CONSTANT)
    Q_PROPERTY(qint64 seq READ seq CONSTANT)
    Q_PROPERTY(QString senderId READ senderId CONSTANT)
    Q_PROPERTY(QString kind READ kind CONSTANT)
    Q_PROPERTY(QString text READ text CONSTANT)
    Q_PROPERTY(QDateTime createdAt READ createdAt CONSTANT)
    Q_PROPERTY(QString status READ status CONSTANT)
    Q_PROPERTY(QVariant clientMsgId READ clientMsgId CONSTANT)
    Q_PROPERTY(QVariant serverId READ serverId CONSTANT)
    Q_PROPERTY(QVariant replyToSeq READ replyToSeq CONSTANT)
    Q_PROPERTY(QVariant editedAt READ editedAt CONSTANT)
    Q_PROPERTY(QVariant deletedAt READ deletedAt CONSTANT)
    Q_PROPERTY(QVariant media READ media CONSTANT)
    Q_PROPERTY(QVariant poll READ poll CONSTANT)
    Q_PROPERTY(QVariantList reactions READ reactions CONSTANT)
    Q_PROPERTY(QVariant myReaction READ myReaction CONSTANT)
    Q_PROPERTY(QVariant forwardedFrom READ forwardedFrom CONSTANT)
    Q_PROPERTY(QStringList mentions READ mentions CONSTANT)
    Q_PROPERTY(QVariant linkPreview READ linkPreview CONSTANT)
    Q_PROPERTY(QVariant location READ location CONSTANT)
    Q_PROPERTY(QVariant call READ call CONSTANT)
    Q_PROPERTY(QVariant systemEvent READ systemEvent CONSTANT)
    Q_PROPERTY(qint64 readCount READ readCount CONSTANT)
    Q_PROPERTY(QString previewText READ previewText CONSTANT)
public:
    MessageRecord() = default;
    explicit MessageRecord(Message message) : m_message(std::move(message)) {}
    const Message& message() const { return m_message; }

    QString chatId() const { return m_message.chatId; }
    qint64 seq() const { return m_message.seq; }
    QString senderId() const { return m_message.senderId; }
    QString kind() const;
    QString text() const { return m_message.text; }
    QDateTime createdAt() const { return m_message.createdAt.toLocal(); }
    QString status() const { return statusText(m_message.status); }
    QVariant clientMsgId() const;
    QVariant serverId() const;
    QVariant replyToSeq() const;
    QVariant editedAt() const;
    QVariant deletedAt() const;
    QVariant media() const;
    QVariant poll() const;
    QVariantList reactions() const;
    QVariant myReaction() const;
    QVariant forwardedFrom() const;
    QStringList mentions() const { return m_message.mentions; }
    QVariant linkPreview() const;
    QVariant location() const;
    QVariant call() const;
    QVariant systemEvent() const;
    qint64 readCount() const { return m_message.readCount; }
    QString previewText() const { return m_message.previewText(); }

private:
    Message m_message;
};

class ChatRecord {
    Q_GADGET
    QML_VALUE_TYPE(chatRecord)
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString type READ type CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QVariantList members READ members CONSTANT)
    Q_PROPERTY(QVariantMap roles READ roles CONSTANT)
    Q_PROPERTY(QVariant myRole READ myRole CONSTANT)
    Q_PROPERTY(QVariant createdBy READ createdBy CONSTANT)
    Q_PROPERTY(QVariant avatarKey READ avatarKey CONSTANT)
    Q_PROPERTY(QVariant username READ username CONSTANT)
    Q_PROPERTY(qint64 subscriberCount READ subscriberCount CONSTANT)
    Q_PROPERTY(qint64 lastSeq READ lastSeq CONSTANT)
    Q_PROPERTY(qint64 lastReadSeq READ lastReadSeq CONSTANT)
    Q_PROPERTY(qint64 peerLastReadSeq READ peerLastReadSeq CONSTANT)
    Q_PROPERTY(qint64 unreadCount READ unreadCount CONSTANT)
    Q_PROPERTY(QVariant lastMessage READ lastMessage CONSTANT)
    Q_PROPERTY(QVariant lastMessageKind READ lastMessageKind CONSTANT)
    Q_PROPERTY(QVariant pinnedSeq READ pinnedSeq CONSTANT)
    Q_PROPERTY(bool pinned READ pinned CONSTANT)
    Q_PROPERTY(bool muted READ muted CONSTANT)
    Q_PROPERTY(bool archived READ archived CONSTANT)
public:
    ChatRecord() = default;
    explicit ChatRecord(Chat chat) : m_chat(std::move(chat)) {}
    const Chat& chat() const { return m_chat; }

    QString id() const { return m_chat.id; }
    QString type() const { return m_chat.type; }
    QString title() const { return m_chat.title; }
    QVariantList members() const;
    QVariantMap roles() const;
    QVariant myRole() const;
    QVariant createdBy() const;
    QVariant avatarKey() const;
    QVariant username() const;
    qint64 subscriberCount() const { return m_chat.subscriberCount; }
    qint64 lastSeq() const { return m_chat.lastSeq; }
    qint64 lastReadSeq() const { return m_chat.lastReadSeq; }
    qint64 peerLastReadSeq() const { return m_chat.peerLastReadSeq; }
    qint64 unreadCount() const { return m_chat.unreadCount; }
    QVariant lastMessage() const;
    QVariant lastMessageKind() const;
    QVariant pinnedSeq() const;
    bool pinned() const { return m_chat.pinned; }
    bool muted() const { return m_chat.muted; }
    bool archived() const { return m_chat.archived; }

private:
    Chat m_chat;
};

// The bubble a message is drawn as, one QML file each: "deleted", "system", "media" (photo or
// video), "file", "voice", "videoNote", "call" and "location" (with their data), "poll", and
// "text" for every other message.
QString bubbleKindOf(const Message& message);
// The tile a chat is drawn as: "saved" (the user's saved messages), "dialog", "group" or
// "channel".
QString tileKindOf(const Chat& chat, const QString& currentUserId);

}  // namespace veltro
