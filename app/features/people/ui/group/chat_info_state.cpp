/*
 * Follows one chat through a shared asynchronous value and gives the derived screens a common way
 * to run requests. A new id or a new attachment leads to watch(), which replaces the subscription;
 * from then on every change passes through onChatValue(), which notifies the getters and decides
 * whether the page must close. runAction() hands work to the base class's submission, and
 * runWork() supplies it with the session's store. The two paths meet in m_leavingChat, which keeps
 * a chat's removal from closing the page while an action that leaves it is running.
 */
#include "features/people/ui/group/chat_info_state.h"

#include "core/async/owner_guard.h"
#include "core/router/app_router.h"
#include "core/ui/screen_services.h"
#include "features/chats/providers/chats_providers.h"
#include "features/chats/providers/qml_records.h"

namespace veltro {

ChatInfoState::ChatInfoState(ScreenServices* services, ChatsProviders* chats, QObject* parent)
    : ChatsStateBase(services, chats, parent) {}

void ChatInfoState::setChatId(const QString& chatId) {
    if (chatId == m_chatId) return;
    m_chatId = chatId;
    emit chatIdChanged();
    watch();
}

void ChatInfoState::attach() {
    watch();
}

void ChatInfoState::watch() {
    // The value is shared and may live on elsewhere after the reset, so without the disconnect the
    // former chat could still call this object.
    if (m_chat) m_chat->disconnect(this);
    m_chat.reset();
    m_hadChat = false;
    if (chats() && !m_chatId.isEmpty()) {
        m_chat = chats()->chat(m_chatId);
        connect(m_chat.get(), &AsyncState::changed, this, &ChatInfoState::onChatValue);
    }
    // Called once by hand, since the value may already be loaded and then no change signal would
    // announce it. It also tells the getters when there is nothing to follow.
    onChatValue();
}

void ChatInfoState::onChatValue() {
    const bool hasChat = shownChat() != nullptr;
    // A chat counts as removed if it was seen before and the loaded value is now empty. Ready then
    // missing closes the page; loading then missing does not, and the status just becomes
    // "missing".
    const bool removed = m_hadChat && m_chat && m_chat->hasValue() && !hasChat;
    if (hasChat) m_hadChat = true;
    emit chatChanged();
    if (removed && !m_leavingChat) closeOwnPage();
}

void ChatInfoState::closeOwnPage() {
    Router* router = services() ? services()->router() : nullptr;
    // The user may have opened another page on top, and popping then would close the wrong one. If
    // there is nothing to pop, the chat list takes the page's place.
    if (!router || router->location() != pageLocation()) return;
    if (!router->pop()) router->go(QStringLiteral("/chats"));
}

QString ChatInfoState::status() const {
    if (!m_chat || m_chat->isLoading()) return QStringLiteral("loading");
    if (m_chat->hasError()) return QStringLiteral("error");
    return m_chat->value()->has_value() ? QStringLiteral("ready") : QStringLiteral("missing");
}

const Chat* ChatInfoState::shownChat() const {
    if (!m_chat || !m_chat->hasValue() || !m_chat->value()->has_value()) return nullptr;
    // One dereference reaches the optional and the second the chat inside it. The pointer leads
    // into the followed value, so use it at once and do not keep it across a change or a wait.
    return &**m_chat->value();
}

QString ChatInfoState::title() const {
    const Chat* chat = shownChat();
    return chat ? chat->title : QString();
}

QString ChatInfoState::avatarKey() const {
    const Chat* chat = shownChat();
    return chat ? chat->avatarKey.value_or(QString()) : QString();
}

QString ChatInfoState::currentUserId() const {
    return chats() ? chats()->currentUserId() : QString();
}

QVariantMap ChatInfoState::memberEntry(const User& member, const Chat& chat) const {
    // ChatRecord converts a whole chat, so the member is wrapped in a temporary one and the single
    // converted entry is taken out. Administrator rights come from the real chat, as the temporary
    // has no roles.
    Chat one;
    one.members = {member};
    return {{QStringLiteral("id"), member.id},
            {QStringLiteral("user"), ChatRecord(one).members().value(0)},
            {QStringLiteral("shownName"), member.name.isEmpty() ? member.username : member.name},
            {QStringLiteral("username"), member.username},
            {QStringLiteral("isAdmin"), chat.isAdmin(member.id)}};
}

void ChatInfoState::runAction(Action action) {
    QPointer<ChatsProviders> providers = chats();
    if (!providers) return;
    const OwnerGuard screen(this);
    const bool leavesChat = action.leavesChat;
    const bool started =
        startSubmission({.work = [providers, screen,
                                  work = action.work] { return runWork(providers, screen, work); },
                         .finished =
                             [this, failureText = action.failureText,
                              onSuccess = action.succeeded](bool succeeded) {
                                 // Cleared before the outcome is handled, so after a failed leave
                                 // a later removal of the chat closes the page again.
                                 m_leavingChat = false;
                                 if (!succeeded) {
                                     showMessage(failureText);
                                 } else if (onSuccess) {
                                     onSuccess();
                                 }
                             }});
    // Set only for an action that really started; a refused call must not alter the flag of the
    // one still running.
    if (started) m_leavingChat = leavesChat;
}

QCoro::Task<void> ChatInfoState::runWork(QPointer<ChatsProviders> chats, OwnerGuard screen,
                                         decltype(Action::work) work) {
    if (!chats) throw std::logic_error("no chat providers");
    // This frame owns the store and the work closure until the request ends, which keeps the
    // `store` reference and the closure's captures valid across the waits in the work.
    const std::shared_ptr<SessionStore> store = chats->sessionStore();
    if (!store) throw std::logic_error("nobody is signed in");
    QCoro::Task<void> running = work(*chats, *store, screen);
    co_await std::move(running);
}

QCoro::Task<void> ChatInfoState::storeChange(ChatsProviders& chats, SessionStore& store,
                                             QString chatId, ChatChange change) {
    QPointer<ChatsProviders> providers = &chats;
    QCoro::Task<std::optional<Chat>> written = store.updateChat(chatId, std::move(change));
    co_await std::move(written);
    // The refresh comes after the write, so that those who read the chat again find the new
    // content.
    if (providers) providers->refreshChat(chatId);
}

void ChatInfoState::goToChatList() {
    if (services() && services()->router()) services()->router()->go(QStringLiteral("/chats"));
}

}  // namespace veltro
