#include "features/chats/providers/typing_indicator.h"

#include "core/ws/ws_client.h"

#include <QJsonValue>

namespace veltro {

namespace {

// A JSON value as text: strings as they are, numbers in their plain form; none otherwise.
std::optional<QString> textOf(const QJsonValue& value) {
    if (value.isString()) return value.toString();
    if (value.isDouble()) return QString::number(value.toInteger());
    return std::nullopt;
}

}  // namespace

TypingIndicator::TypingIndicator(QString chatId, WsClient& ws,
                                 std::function<QString()> currentUserId,
                                 std::chrono::milliseconds timeout, QObject* parent)
    : QObject(parent),
      m_chatId(std::move(chatId)),
      m_currentUserId(std::move(currentUserId)),
      m_timeout(timeout) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_typingUserId.reset();
        show(std::nullopt);
    });
    connect(&ws, &WsClient::events, this, &TypingIndicator::onEvent);
}

void TypingIndicator::onEvent(const QJsonObject& frame) {
    const QString type = frame.value(QStringLiteral("type")).toString();
    const QJsonValue payload = frame.value(QStringLiteral("payload"));
    if (!payload.isObject()) return;
    const QJsonObject body = payload.toObject();
    if (type == QLatin1String("typing")) {
        const auto chatId = textOf(body.value(QStringLiteral("chatId")));
        const auto userId = textOf(body.value(QStringLiteral("userId")));
        if (chatId != m_chatId) return;
        if (userId == std::optional<QString>(m_currentUserId())) return;
        m_typingUserId = userId;
        show(textOf(body.value(QStringLiteral("username"))));
        m_timer.start(m_timeout);
        return;
    }
    if (type == QLatin1String("message") && m_typingUserId) {
        const QJsonValue message = body.value(QStringLiteral("message"));
        if (!message.isObject()) return;
        const QJsonObject m = message.toObject();
        if (textOf(m.value(QStringLiteral("chatId"))) != m_chatId) return;
        if (textOf(m.value(QStringLiteral("senderId"))) != m_typingUserId) return;
        m_timer.stop();
        m_typingUserId.reset();
        show(std::nullopt);
    }
}

void TypingIndicator::show(std::optional<QString> name) {
    m_hasValue = true;
    m_shown = std::move(name);
    emit changed();
}

}  // namespace veltro
