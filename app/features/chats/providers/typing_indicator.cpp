#include "features/chats/providers/typing_indicator.h"

namespace veltro {

TypingIndicator::TypingIndicator(QString chatId, std::function<QString()> currentUserId,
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
}

void TypingIndicator::onTyping(std::optional<QString> userId, std::optional<QString> username) {
    if (userId == std::optional<QString>(m_currentUserId())) return;
    m_typingUserId = std::move(userId);
    show(std::move(username));
    m_timer.start(m_timeout);
}

void TypingIndicator::onMessage(std::optional<QString> senderId) {
    if (!m_typingUserId || senderId != m_typingUserId) return;
    m_timer.stop();
    m_typingUserId.reset();
    show(std::nullopt);
}

void TypingIndicator::show(std::optional<QString> name) {
    m_hasValue = true;
    m_shown = std::move(name);
    emit changed();
}

}  // namespace veltro
