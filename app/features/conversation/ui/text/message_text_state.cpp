/*
 * Keeps a message's text together with its tokens and acts on a tap. A tap arrives as a token
 * index: a link goes straight to LinkOpener, while a mention starts a detached coroutine that asks
 * the server for the chat and then routes to it. The view may be destroyed during that wait, so
 * the coroutine checks its guard before it touches the object again.
 */
#include "features/conversation/ui/text/message_text_state.h"

#include "core/async/owner_guard.h"
#include "core/async/start_detached.h"
#include "core/logging/log_categories.h"
#include "core/responsive/responsive.h"
#include "core/ui/screen_services.h"
#include "core/ui/transient_messages.h"
#include "features/chats/providers/chats_providers.h"
#include "features/chats/ui/shell/chat_opening.h"
#include "features/chats/ui/shell/server_chat_opening.h"
#include "features/conversation/ui/text/link_opener.h"
#include "features/conversation/ui/text/mention_target.h"

namespace veltro {

MessageTextState::MessageTextState(ScreenServices* services, ChatsProviders* chats, QObject* parent)
    : QObject(parent), m_services(services), m_chats(chats) {}

// The tokens and the link flag are renewed before the signal, so a handler of textChanged reads
// values that belong to the new text.
void MessageTextState::setText(const QString& text) {
    if (text == m_text) return;
    m_text = text;
    m_tokens = tokenizeMessageText(text);
    m_hasLinks = hasActiveTokens(m_tokens);
    emit textChanged();
}

// Looked up at each call when none was passed in, and possibly null: callers check before use.
ScreenServices* MessageTextState::services() const {
    return m_services ? m_services.data() : ScreenServices::forObject(this);
}

ChatsProviders* MessageTextState::chats() const {
    return m_chats ? m_chats.data() : ChatsProviders::forObject(this);
}

// `target` is the anchor's href as richTextOf() writes it. With three tokens "2" is the last one;
// "", "abc", "-1" and "3" are ignored.
void MessageTextState::activate(const QString& target, double windowWidth) {
    bool ok = false;
    const qsizetype index = target.toLongLong(&ok);
    if (!ok || index < 0 || index >= m_tokens.size()) return;
    const TextToken& token = m_tokens[index];
    if (token.kind == TokenKind::link) {
        LinkOpener::open(services(), token.text);
    } else if (token.kind == TokenKind::mention) {
        // mid(1) drops the "@", so "@anna" is looked up as "anna". The coroutine owns this copy,
        // and a later setText() doesn't change the name being looked up.
        startDetached(openMention(token.text.mid(1), isWideLayout(windowWidth)),
                      [](const QString& error) {
                          qCDebug(lcChatsApi).noquote() << QStringLiteral("mention: ") + error;
                      });
    }
}

QCoro::Task<void> MessageTextState::openMention(QString name, bool wide) {
    const OwnerGuard text(this);
    ServerChatOpening opening{
        .fetch = [name](ChatsApi& api) { return findMentionTarget(api, name); },
        .route =
            [this, wide](const QString& chatId, const QString& title) {
                ScreenServices* services = this->services();
                if (services && services->router())
                    openChat(*services->router(), wide, chatId, title);
            }};
    try {
        QCoro::Task<std::optional<Chat>> opened = openServerChat(this, chats(), std::move(opening));
        co_await std::move(opened);
    } catch (const NoMentionTarget&) {
        // The guard comes first, since services() reads members of this object. Other exceptions
        // aren't caught here and so show no message.
        ScreenServices* services = text.gone() ? nullptr : this->services();
        if (services && services->messages()) {
            services->messages()->show(QStringLiteral("@") + name + QStringLiteral(" не найден"));
        }
    }
}

}  // namespace veltro
