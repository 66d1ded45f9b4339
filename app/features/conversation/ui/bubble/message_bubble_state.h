#pragma once

#include "features/chats/providers/qml_records.h"
#include "features/conversation/ui/bubble/bubble_values.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QQmlParserStatus>
#include <QVariant>

namespace veltro {

// What one bubble shows (`MessageBubbleState`), worked out once per input change from the
// message, the chat and what the list found (album, quoted message, read position). It keeps no
// other state: the bubble holds no data of its own.
class MessageBubbleState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(veltro::MessageRecord message READ message WRITE setMessage NOTIFY valuesChanged)
    // A ChatRecord, or null while the chat is not loaded.
    Q_PROPERTY(QVariant chat READ chat WRITE setChat NOTIFY valuesChanged)
    Q_PROPERTY(QString currentUserId READ currentUserId WRITE setCurrentUserId NOTIFY valuesChanged)
    Q_PROPERTY(bool isRead READ isRead WRITE setIsRead NOTIFY valuesChanged)
    // The quoted MessageRecord when it is in the window, else null.
    Q_PROPERTY(QVariant replyTo READ replyTo WRITE setReplyTo NOTIFY valuesChanged)
    // The album's MessageRecords, oldest first; empty when the bubble is no album.
    Q_PROPERTY(QVariantList album READ album WRITE setAlbum NOTIFY valuesChanged)

    Q_PROPERTY(QString kind READ kind NOTIFY valuesChanged)
    Q_PROPERTY(bool deleted READ deleted NOTIFY valuesChanged)
    Q_PROPERTY(bool mediaStyle READ mediaStyle NOTIFY valuesChanged)
    Q_PROPERTY(bool isText READ isText NOTIFY valuesChanged)
    Q_PROPERTY(QString time READ time NOTIFY valuesChanged)
    Q_PROPERTY(bool edited READ edited NOTIFY valuesChanged)
    // "failed", "pending", "sent", "read", "views" or "" (none).
    Q_PROPERTY(QString status READ status NOTIFY valuesChanged)
    Q_PROPERTY(bool doubleTick READ doubleTick NOTIFY valuesChanged)
    Q_PROPERTY(QString count READ count NOTIFY valuesChanged)
    Q_PROPERTY(bool hasMenu READ hasMenu NOTIFY valuesChanged)
    Q_PROPERTY(bool hasMoreButton READ hasMoreButton NOTIFY valuesChanged)
    Q_PROPERTY(bool quickReacts READ quickReacts NOTIFY valuesChanged)
    Q_PROPERTY(bool selectable READ selectable NOTIFY valuesChanged)
    Q_PROPERTY(bool hasForward READ hasForward NOTIFY valuesChanged)
    Q_PROPERTY(QString forwardName READ forwardName NOTIFY valuesChanged)
    Q_PROPERTY(bool hasReply READ hasReply NOTIFY valuesChanged)
    Q_PROPERTY(qint64 replySeq READ replySeq NOTIFY valuesChanged)
    Q_PROPERTY(QString replyAuthor READ replyAuthor NOTIFY valuesChanged)
    Q_PROPERTY(QString replyText READ replyText NOTIFY valuesChanged)
    Q_PROPERTY(QString bodyText READ bodyText NOTIFY valuesChanged)
    Q_PROPERTY(QString placeholder READ placeholder NOTIFY valuesChanged)
    Q_PROPERTY(QString placeholderIcon READ placeholderIcon NOTIFY valuesChanged)
    // The link preview's fields; `previewImage` only when it is a web address.
    Q_PROPERTY(bool hasPreview READ hasPreview NOTIFY valuesChanged)
    Q_PROPERTY(QVariant preview READ preview NOTIFY valuesChanged)
    // The sender as the avatar shows them: name for the initials, id for the colour, picture key.
    Q_PROPERTY(QString senderMemberName READ senderMemberName NOTIFY valuesChanged)
    Q_PROPERTY(QString senderAvatarKey READ senderAvatarKey NOTIFY valuesChanged)
    // The chat is known and is a group: only then is there a sender label or an avatar slot.
    Q_PROPERTY(bool inGroup READ inGroup NOTIFY valuesChanged)
    // What a screen reader says for the bubble (bubbleSpokenText).
    Q_PROPERTY(QString spokenText READ spokenText NOTIFY valuesChanged)
public:
    explicit MessageBubbleState(QObject* parent = nullptr);

    MessageRecord message() const { return m_message; }
    void setMessage(const MessageRecord& message);
    QVariant chat() const { return m_chatValue; }
    void setChat(const QVariant& chat);
    QString currentUserId() const { return m_me; }
    void setCurrentUserId(const QString& me);
    bool isRead() const { return m_isRead; }
    void setIsRead(bool isRead);
    QVariant replyTo() const { return m_replyToValue; }
    void setReplyTo(const QVariant& replyTo);
    QVariantList album() const { return m_album; }
    void setAlbum(const QVariantList& album);

    const BubbleValues& values() const { return m_values; }
    QString kind() const { return m_values.kind; }
    bool deleted() const { return m_values.deleted; }
    bool mediaStyle() const { return m_values.mediaStyle; }
    bool isText() const { return m_values.kind == QLatin1String("text"); }
    QString time() const { return m_values.time; }
    bool edited() const { return m_values.edited; }
    QString status() const;
    bool doubleTick() const { return m_values.doubleTick; }
    QString count() const { return m_values.count; }
    bool hasMenu() const { return m_values.hasMenu; }
    bool hasMoreButton() const { return m_values.hasMoreButton; }
    bool quickReacts() const { return m_values.quickReacts; }
    bool selectable() const { return m_values.selectable; }
    bool hasForward() const { return m_values.hasForward; }
    QString forwardName() const { return m_values.forwardName; }
    bool hasReply() const { return m_values.hasReply; }
    qint64 replySeq() const { return m_values.replySeq; }
    QString replyAuthor() const { return m_reply.author; }
    QString replyText() const { return m_reply.text; }
    QString bodyText() const { return m_values.bodyText; }
    QString placeholder() const { return m_values.placeholder; }
    QString placeholderIcon() const { return m_values.placeholderIcon; }
    bool hasPreview() const { return m_preview.isValid(); }
    QVariant preview() const { return m_preview; }
    QString senderMemberName() const { return m_senderName; }
    QString senderAvatarKey() const { return m_senderAvatarKey; }
    bool inGroup() const { return m_chat && m_chat->type == QLatin1String("group"); }
    QString spokenText() const;

    // Made from QML, the values are worked out once all inputs are set, not once per input.
    void classBegin() override { m_complete = false; }
    void componentComplete() override;

signals:
    void valuesChanged();

private:
    void recompute();

    bool m_complete = true;

    MessageRecord m_message;
    QVariant m_chatValue;
    std::optional<Chat> m_chat;
    QString m_me;
    bool m_isRead = false;
    QVariant m_replyToValue;
    std::optional<Message> m_replyTo;
    QVariantList m_album;

    BubbleValues m_values;
    ReplyQuoteValues m_reply;
    QVariant m_preview;
    QString m_senderName;
    QString m_senderAvatarKey;
};

}  // namespace veltro
