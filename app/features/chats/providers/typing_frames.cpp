#include "features/chats/providers/typing_frames.h"

#include "core/ws/ws_event_router.h"
#include "features/chats/data/message_frames.h"
#include "features/chats/providers/typing_indicator.h"

#include <QJsonValue>

#include <optional>

namespace veltro {

namespace {

// A JSON value as text: strings as they are, numbers in their plain form; none otherwise.
std::optional<QString> textOf(const QJsonValue& value) {
    if (value.isString()) return value.toString();
    if (value.isDouble()) return QString::number(value.toInteger());
    return std::nullopt;
}

// The frame's payload object, or none.
std::optional<QJsonObject> payloadOf(const QJsonObject& frame) {
    const QJsonValue payload = frame.value(QStringLiteral("payload"));
    if (!payload.isObject()) return std::nullopt;
    return payload.toObject();
}

}  // namespace

TypingFrames::TypingFrames(WsEventRouter& router, FindIndicator find, QObject* parent)
    : QObject(parent), m_find(std::move(find)) {
    router.claim(QStringLiteral("typing"), this,
                 [this](const QJsonObject& frame) { onTyping(frame); });
    connect(&MessageFrames::of(router), &MessageFrames::arrived, this, &TypingFrames::onMessage);
}

void TypingFrames::onTyping(const QJsonObject& frame) {
    const std::optional<QJsonObject> body = payloadOf(frame);
    if (!body) return;
    const std::optional<QString> chatId = textOf(body->value(QStringLiteral("chatId")));
    if (!chatId) return;
    if (const std::shared_ptr<TypingIndicator> indicator = m_find(*chatId)) {
        indicator->onTyping(textOf(body->value(QStringLiteral("userId"))),
                            textOf(body->value(QStringLiteral("username"))));
    }
}

void TypingFrames::onMessage(const QJsonObject& frame) {
    const std::optional<QJsonObject> body = payloadOf(frame);
    if (!body) return;
    const QJsonValue message = body->value(QStringLiteral("message"));
    if (!message.isObject()) return;
    const QJsonObject m = message.toObject();
    const std::optional<QString> chatId = textOf(m.value(QStringLiteral("chatId")));
    if (!chatId) return;
    if (const std::shared_ptr<TypingIndicator> indicator = m_find(*chatId)) {
        indicator->onMessage(textOf(m.value(QStringLiteral("senderId"))));
    }
}

}  // namespace veltro
