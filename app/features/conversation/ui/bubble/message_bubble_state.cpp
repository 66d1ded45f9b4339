/*
 * Feeds a QML bubble with ready values: each setter stores a new input and calls recompute, which
 * rebuilds the derived fields together and emits one valuesChanged for all properties. Between
 * classBegin and componentComplete recompute does nothing, so a bubble made in QML is worked out
 * once with its inputs in place; an object made in C++ starts complete and recomputes from its
 * first setter.
 */
#include "features/conversation/ui/bubble/message_bubble_state.h"

#include "core/text/direction_controls.h"
#include "features/chats/providers/record_equality.h"
#include "features/conversation/ui/bubble/bubble_spoken_text.h"
#include "features/conversation/ui/text/link_opener.h"

#include <QVariantMap>

namespace veltro {

namespace {

QVariantMap previewOf(const LinkPreview& preview) {
    // Missing fields become empty strings, so QML finds every key in the map.
    const auto put = [](QVariantMap& map, const char* key, const std::optional<QString>& value) {
        map.insert(QLatin1String(key), value.value_or(QString()));
    };
    QVariantMap map;
    map.insert(QStringLiteral("url"), preview.url);
    put(map, "title", preview.title);
    put(map, "description", preview.description);
    put(map, "siteName", preview.siteName);
    // Only a web address is ever fetched: the record comes from another person's message.
    const QString image = preview.image.value_or(QString());
    map.insert(QStringLiteral("image"), isWebAddress(image) ? image : QString());
    return map;
}

}  // namespace

MessageBubbleState::MessageBubbleState(QObject* parent) : QObject(parent) {}

// A reused row sets every input in turn, most of them unchanged: only a change is worked out.
void MessageBubbleState::setMessage(const MessageRecord& message) {
    if (sameMessage(message.message(), m_message.message())) return;
    m_message = message;
    recompute();
}

void MessageBubbleState::setChat(const QVariant& chat) {
    // The variant is kept as given for the getter; recompute works on the unpacked copy, which
    // anything but a ChatRecord clears.
    m_chatValue = chat;
    if (chat.metaType() == QMetaType::fromType<ChatRecord>()) {
        m_chat = chat.value<ChatRecord>().chat();
    } else {
        m_chat.reset();
    }
    recompute();
}

void MessageBubbleState::setCurrentUserId(const QString& me) {
    if (me == m_me) return;
    m_me = me;
    recompute();
}

void MessageBubbleState::setIsRead(bool isRead) {
    if (isRead == m_isRead) return;
    m_isRead = isRead;
    recompute();
}

void MessageBubbleState::setReplyTo(const QVariant& replyTo) {
    std::optional<Message> quoted;
    if (replyTo.metaType() == QMetaType::fromType<MessageRecord>())
        quoted = replyTo.value<MessageRecord>().message();
    // Two absent quotes are equal. The dereference of m_replyTo is reached only when both are
    // present, because the first test has already matched their presence.
    const bool unchanged = quoted.has_value() == m_replyTo.has_value() &&
                           (!quoted || sameMessage(*quoted, *m_replyTo));
    if (unchanged) return;
    m_replyToValue = replyTo;
    m_replyTo = std::move(quoted);
    recompute();
}

void MessageBubbleState::setAlbum(const QVariantList& album) {
    // Only empty to empty is skipped; the items are not compared, so a filled list is worked out
    // again even when equal.
    if (album.isEmpty() && m_album.isEmpty()) return;
    m_album = album;
    recompute();
}

void MessageBubbleState::componentComplete() {
    m_complete = true;
    recompute();
}

void MessageBubbleState::recompute() {
    if (!m_complete) return;
    const Message& message = m_message.message();
    const Chat* chat = m_chat ? &*m_chat : nullptr;
    QList<Message> album;
    for (const QVariant& item : std::as_const(m_album)) {
        if (item.metaType() == QMetaType::fromType<MessageRecord>())
            album.append(item.value<MessageRecord>().message());
    }
    // Comes before the preview, which is dropped for deleted and media bubbles by the flags set
    // here.
    m_values = bubbleValues(message, chat, m_me, m_isRead, album);
    m_reply = replyQuoteValues(m_replyTo ? &*m_replyTo : nullptr, chat, m_me);
    m_preview = message.linkPreview && !m_values.deleted && !m_values.mediaStyle
                    ? QVariant(previewOf(*message.linkPreview))
                    : QVariant();
    m_senderName = chat ? withoutDirectionControls(chat->memberName(message.senderId)) : QString();
    // Cleared first, so a sender missing from the members does not keep the key of the previous
    // one.
    m_senderAvatarKey.clear();
    if (chat) {
        for (const User& member : chat->members) {
            if (member.id == message.senderId) {
                m_senderAvatarKey = member.avatarKey.value_or(QString());
                break;
            }
        }
    }
    emit valuesChanged();
}

QString MessageBubbleState::status() const {
    switch (m_values.status) {
        case BubbleStatus::failed:
            return QStringLiteral("failed");
        case BubbleStatus::pending:
            return QStringLiteral("pending");
        case BubbleStatus::sent:
            return QStringLiteral("sent");
        case BubbleStatus::read:
            return QStringLiteral("read");
        case BubbleStatus::views:
            return QStringLiteral("views");
        case BubbleStatus::none:
            break;
    }
    return {};
}

QString MessageBubbleState::spokenText() const {
    // Built on each read rather than in recompute, so its cost is paid only when something asks
    // for the text.
    return bubbleSpokenText(m_message.message(), m_values, m_chat ? &*m_chat : nullptr, m_me);
}

}  // namespace veltro
