/*
 * Gathers what one chat's screen shows and turns its actions into requests, router moves or
 * signals. The chat id and the providers may come in either order; follow() starts once both are
 * there and subscribes to the chat, typing, presence and the chat list. A change of the chat runs
 * through onChatValue() into recompute(), which rebuilds the user, the peer and the header, then
 * refreshes the pinned message and the other chats' unread sum. The pinned message is looked up in
 * the loaded window, so a new window limit replaces that window. A call copies what it needs
 * before waiting, since the screen may be gone when the answer comes.
 */
#include "features/conversation/ui/screen/chat_screen_state.h"

#include "core/async/owner_guard.h"
#include "core/async/start_detached.h"
#include "core/logging/log_categories.h"
#include "core/router/app_router.h"
#include "core/text/direction_controls.h"
#include "core/ui/screen_services.h"
#include "features/chats/providers/chat_list_model.h"
#include "features/chats/providers/chats_providers.h"
#include "features/chats/providers/message_list_model.h"
#include "features/chats/providers/presence_state.h"
#include "features/chats/providers/qml_records.h"
#include "features/chats/providers/typing_indicator.h"
#include "features/conversation/ui/pinned/pinned_preview.h"
#include "features/moderation/moderation_api.h"

#include <QVariantMap>

namespace veltro {

namespace {
// A member as QML reads the chat's members (a user record), or null when the chat has none
// with that id.
QVariant memberRecord(const std::optional<Chat>& chat, const QString& userId) {
    if (chat) {
        for (const QVariant& member : ChatRecord(*chat).members()) {
            if (member.toMap().value(QStringLiteral("id")).toString() == userId) return member;
        }
    }
    // A variant holding nullptr reaches QML as null; an empty QVariant would arrive as undefined.
    return QVariant::fromValue(nullptr);
}

// The information page of a group ("group") or a channel ("channel"), pushed over its chat.
QString infoPageLocation(const QString& target, const QString& chatId) {
    if (target == QLatin1String("group")) return QStringLiteral("/groups/") + chatId;
    if (target == QLatin1String("channel")) return QStringLiteral("/channels/") + chatId;
    return {};
}
}  // namespace

ChatScreenState::ChatScreenState(ScreenServices* services, ChatsProviders* chats,
                                 ChatPeerServices peerServices, QObject* parent)
    : ChatsStateBase(services, chats, parent), m_peerServices(std::move(peerServices)) {
    attachOnce();
}

ChatScreenState::~ChatScreenState() = default;

// The services are taken once, when QML makes the screen: a request still running after the
// screen went never looks them up through it.
void ChatScreenState::classBegin() {
    // Only services not passed to the constructor are filled in. The functions capture the service
    // and not the screen, so a copy of them stays usable without it.
    if (!m_peerServices.block && ChatsProviders::forObject(this)) {
        ModerationApi* moderation = &ModerationApi::forObject(this);
        m_peerServices.block = [moderation](QString userId) {
            return moderation->block(std::move(userId));
        };
    }
    CallService* calls = &CallService::forObject(this);
    // A call from this screen then starts without waiting for the devices to be looked for.
    calls->preparePermissions();
    if (!m_peerServices.checkCallPermissions) {
        m_peerServices.checkCallPermissions = [calls](bool video) {
            return calls->checkCallPermissions(video);
        };
    }
    if (!m_peerServices.startCall) {
        m_peerServices.startCall = [calls](QString chatId, QString userId, QString name,
                                           bool video) {
            return calls->startCall(std::move(chatId), std::move(userId), std::move(name), video);
        };
    }
    ChatsStateBase::classBegin();
}

void ChatScreenState::attach() {
    follow();
}

void ChatScreenState::setChatId(const QString& chatId) {
    // The screen is keyed by its chat: another chat is another screen.
    if (!m_chatId.isEmpty() || chatId.isEmpty()) return;
    m_chatId = chatId;
    emit chatIdChanged();
    // Either this or attach() may be the call that completes the pair; follow() returns at once
    // while the other half is missing.
    follow();
}

void ChatScreenState::setRouteTitle(const QVariant& title) {
    m_routeTitle = title;
    emit valuesChanged();
}

// Subscribes once for the life of the screen. m_following guards against a second round, which
// would connect every signal twice, and also tells followWindow() that a chat and providers are
// there.
void ChatScreenState::follow() {
    ChatsProviders* providers = chats();
    if (m_following || !providers || m_chatId.isEmpty()) return;
    m_following = true;
    m_chatValue = providers->chat(m_chatId);
    connect(m_chatValue.get(), &AsyncState::changed, this, &ChatScreenState::onChatValue);
    m_typing = providers->typing(m_chatId);
    connect(m_typing.get(), &TypingIndicator::changed, this, &ChatScreenState::recompute);
    connect(providers->presence(), &PresenceState::presenceChanged, this,
            [this](const QString& userId) {
                // Presence is reported for any user; only the peer of this dialog affects the
                // header.
                if (m_peer && userId == m_peer->id) recompute();
            });
    connect(providers, &ChatsProviders::currentUserIdChanged, this, &ChatScreenState::recompute);
    // A refused message only turns red in the list: the bar says that it was not sent.
    connect(providers, &ChatsProviders::sendRefused, this, [this](const QString& chatId) {
        if (chatId == m_chatId) showMessage(QStringLiteral("Не удалось отправить сообщение"));
    });
    ChatListModel* list = providers->chatsList();
    connect(list, &ChatListModel::chatsApplied, this, &ChatScreenState::refreshOtherChatsUnread);
    connect(list, &ChatListModel::statusChanged, this, &ChatScreenState::refreshOtherChatsUnread);
    followWindow();
    // The signals above tell only of later changes, so the values already there are taken in by
    // hand.
    onChatValue();
    refreshOtherChatsUnread();
}

void ChatScreenState::followWindow() {
    if (!m_following) return;
    // The old window may live on elsewhere; without this its updates would go on refreshing the
    // pinned message of the new one.
    disconnect(m_windowApplied);
    m_window = chats()->chatMessages(m_chatId, m_windowLimit);
    m_windowApplied = connect(m_window.get(), &MessageListModel::messagesApplied, this,
                              &ChatScreenState::refreshPinned);
    // The new window may already hold messages, for which no signal would come.
    refreshPinned();
}

// Tells apart a stored chat, a store that answered without the chat, and a failed read. While
// there is neither value nor error the chat known so far stays, so a reload does not blank the
// header.
void ChatScreenState::onChatValue() {
    if (m_chatValue->hasValue()) {
        const std::optional<Chat>& stored = *m_chatValue->value();
        if (stored) {
            m_chat = stored;
            // Separates a chat that went away from one that has not been stored yet: only the
            // first closes the screen. A failed read leaves the flag alone, so a removal found
            // after it still counts.
            m_hadChat = true;
        } else {
            m_chat.reset();
            if (m_hadChat) {
                // Cleared before closing, so that a second empty answer does not close anything
                // again.
                m_hadChat = false;
                recompute();
                closeForRemovedChat();
                return;
            }
        }
    } else if (m_chatValue->hasError()) {
        m_chat.reset();  // shown as not loaded; an unreadable store is no removal
    }
    recompute();
}

// Rebuilds all derived values in order of dependence: the user id first, since the peer and the
// saved-messages check need it, then the peer, whose presence is asked for, and the header last.
void ChatScreenState::recompute() {
    ChatsProviders* providers = chats();
    if (!providers) return;
    m_me = providers->currentUserId();
    m_peer.reset();
    // Only a dialog with another person has a peer. In groups, channels and saved messages it
    // stays empty, which also turns off calls, blocking and reporting.
    if (m_chat && !m_chat->isGroup() && !m_chat->isChannel() && !m_chat->isSavedMessages(m_me))
        m_peer = m_chat->peer(m_me);
    std::optional<Presence> presence;
    if (m_peer) presence = providers->presence()->presence(m_peer->id);
    m_typingName = m_typing ? m_typing->typingUser().value_or(QString()) : QString();
    ChatHeaderInputs inputs;
    // Borrowed from m_chat for the length of this call only; the next change of the chat may
    // invalidate it.
    inputs.chat = m_chat ? &*m_chat : nullptr;
    inputs.isSaved = isSaved();
    inputs.peer = m_peer;
    inputs.presence = presence;
    inputs.typing = m_typingName;
    m_header = chatHeaderValues(inputs, QDateTime::currentDateTime());
    emit valuesChanged();
    refreshPinned();
    refreshOtherChatsUnread();
}

void ChatScreenState::refreshOtherChatsUnread() {
    int sum = 0;
    if (ChatsProviders* providers = chats()) {
        const ChatListModel* list = providers->chatsList();
        // A list that is loading or failed counts as 0 instead of showing a sum over part of the
        // chats.
        if (!list->loading() && list->error().isEmpty()) {
            for (int row = 0; row < list->count(); ++row) {
                const Chat& other = list->at(row);
                // This chat is left out and a negative count adds nothing: with 5 unread here and
                // 3 and -1 elsewhere the sum is 3.
                if (other.id != m_chatId) sum += int(qMax<qint64>(0, other.unreadCount));
            }
        }
    }
    assignProperty(this, m_otherChatsUnread, sum, &ChatScreenState::otherChatsUnreadChanged);
}

// Finds the pinned message by its sequence number among the loaded rows. One that lies outside the
// window gives no message, even though the chat has a pin.
void ChatScreenState::refreshPinned() {
    std::optional<Message> found;
    const qint64 seq = pinnedSeq();
    if (seq > 0 && m_window) {
        for (int row = 0; row < m_window->count(); ++row) {
            if (m_window->at(row).seq == seq) {
                found = m_window->at(row);
                break;
            }
        }
    }
    // True when both are absent or both have the same key. Comparing has_value() first makes
    // reading *m_pinned valid whenever `found` is set.
    const bool same =
        found.has_value() == m_pinned.has_value() &&
        (!found || MessageListModel::keyFor(*found) == MessageListModel::keyFor(*m_pinned));
    m_pinned = found;
    // A changed record of the same message (an edit, a deletion) changes the preview too.
    if (!same || found) emit pinnedChanged();
}

// Only the page this screen is shown on goes, with the chat's information page over it, which
// leaves with its chat: when the router shows another location, the removal is not this
// screen's to act on.
void ChatScreenState::closeForRemovedChat() {
    Router* router = services() ? services()->router() : nullptr;
    if (!router) return;
    const QString location = router->location();
    // The information page goes first and the router is then asked again, so the check below sees
    // the page underneath and not the location read before.
    if (location == infoPageLocation(QStringLiteral("group"), m_chatId) ||
        location == infoPageLocation(QStringLiteral("channel"), m_chatId)) {
        router->pop();
    }
    if (router->location() != QStringLiteral("/chats/") + m_chatId) return;
    back();
}

void ChatScreenState::back() {
    Router* router = services() ? services()->router() : nullptr;
    if (!router) return;
    // When nothing could be popped, the chat list takes the screen's place, so going back always
    // leads somewhere.
    if (!router->pop()) router->go(QStringLiteral("/chats"));
}

// Undoes one layer per call, in the order selection, search, emoji panel, and answers false when
// none is open. Selection and search are only asked to close by a signal; their flags here change
// through the setters. The emoji panel is closed directly.
bool ChatScreenState::handleBack() {
    if (m_selectionActive) {
        emit clearSelectionRequested();
        return true;
    }
    if (m_searchOpen) {
        emit closeSearchRequested();
        return true;
    }
    if (m_emojiOpen) {
        setEmojiOpen(false);
        return true;
    }
    return false;
}

QVariant ChatScreenState::chatRecord() const {
    return m_chat ? QVariant::fromValue(ChatRecord(*m_chat)) : QVariant::fromValue(nullptr);
}

QString ChatScreenState::title() const {
    // Titles and names are others' choice: none may turn the bar's line around.
    if (m_chat) return withoutDirectionControls(m_chat->displayName(m_me));
    // The route's title bridges the time until the chat is loaded. The type check drops undefined,
    // null or numbers, which toString() might otherwise turn into a title.
    if (m_routeTitle.typeId() == QMetaType::QString && !m_routeTitle.toString().isEmpty())
        return withoutDirectionControls(m_routeTitle.toString());
    return QStringLiteral("Чат");
}

QVariant ChatScreenState::peerRecord() const {
    return m_peer ? memberRecord(m_chat, m_peer->id) : QVariant::fromValue(nullptr);
}

QString ChatScreenState::avatarSeed() const {
    // In a dialog the seed is the person's id, not the chat's; it changes from one to the other
    // once the peer is known.
    if (m_peer) return m_peer->id;
    return m_chatId;
}

QString ChatScreenState::avatarKey() const {
    if (m_peer) return m_peer->avatarKey.value_or(QString());
    if (m_chat && (m_chat->isGroup() || m_chat->isChannel()))
        return m_chat->avatarKey.value_or(QString());
    // Saved messages and a chat not loaded yet have no picture of their own.
    return {};
}

QVariantList ChatScreenState::menuEntries() const {
    QVariantList list;
    for (const ChatHeaderMenuEntry& entry : m_header.menu) {
        list.append(QVariantMap{{QStringLiteral("value"), entry.value},
                                {QStringLiteral("key"), entry.key},
                                {QStringLiteral("icon"), entry.icon},
                                {QStringLiteral("text"), entry.text}});
    }
    return list;
}

QVariant ChatScreenState::pinnedMessage() const {
    return m_pinned ? QVariant::fromValue(MessageRecord(*m_pinned)) : QVariant::fromValue(nullptr);
}

QString ChatScreenState::pinnedPreview() const {
    // The qualifier is needed: inside the class this method's name hides the free function.
    return veltro::pinnedPreview(m_pinned ? &*m_pinned : nullptr);
}

// Pinning in a channel is the administrators' right (the server refuses anyone else), as it is
// in a group; in a dialog both members may pin.
bool ChatScreenState::canPinIn(const std::optional<Chat>& chat, const QString& me) {
    if (!chat) return false;
    if (chat->isGroup()) return chat->isAdmin(me);
    if (chat->isChannel()) return chat->amChannelAdmin();
    return true;
}

bool ChatScreenState::canPin() const {
    return canPinIn(m_chat, m_me);
}

void ChatScreenState::setWindowLimit(int limit) {
    // A limit below 1 is ignored, and an unchanged one does not make the screen subscribe to its
    // window anew.
    if (limit < 1 || limit == m_windowLimit) return;
    m_windowLimit = limit;
    emit windowLimitChanged();
    followWindow();
}

void ChatScreenState::setSelectionActive(bool active) {
    assignProperty(this, m_selectionActive, active, &ChatScreenState::backStateChanged);
}
void ChatScreenState::setSearchOpen(bool open) {
    assignProperty(this, m_searchOpen, open, &ChatScreenState::backStateChanged);
}
void ChatScreenState::setEmojiOpen(bool open) {
    assignProperty(this, m_emojiOpen, open, &ChatScreenState::backStateChanged);
}

// Values not handled here go on to onPeerMenu(), which ignores whatever it does not know.
void ChatScreenState::chooseMenu(const QString& value) {
    if (value == QLatin1String("profile"))
        openTitleTarget();
    else if (value == QLatin1String("search"))
        openSearch();
    else if (value == QLatin1String("call_audio"))
        startCall(false);
    else if (value == QLatin1String("call_video"))
        startCall(true);
    else
        onPeerMenu(value);
}

void ChatScreenState::openTitleTarget() {
    const QString& target = m_header.titleTarget;
    Router* router = services() ? services()->router() : nullptr;
    // An empty page means that the target is neither group nor channel, which leaves the dialog
    // case.
    if (const QString page = infoPageLocation(target, m_chatId); !page.isEmpty()) {
        if (router) router->push(page);
    } else if (target == QLatin1String("dialog") && m_peer) {
        // The id goes along with the record because the record is null when the chat's members do
        // not include the peer.
        emit profileRequested(peerRecord(), m_peer->id, m_chatId, true);
    }
}

void ChatScreenState::onPeerMenu(const QString& action) {
    if (!m_peer) return;
    if (action == QLatin1String("block"))
        blockPeer();
    else if (action == QLatin1String("report"))
        emit reportRequested(m_peer->id);
}

// First half of blocking: remembers whom the question is about and asks. Nothing is sent until
// answerBlock() is called.
void ChatScreenState::blockPeer() {
    if (!m_peer || busy()) return;
    // Kept apart from m_peer, which recompute() may change or clear while the question is open;
    // the person named in it is the one blocked.
    m_blockTarget = m_peer->id;
    const QString name =
        m_peer->name.isEmpty() ? QStringLiteral("@") + m_peer->username : m_peer->name;
    emit blockConfirmationRequested(
        QStringLiteral("Заблокировать ") + name + QStringLiteral("?"),
        QStringLiteral("Вы больше не будете получать сообщения от этого пользователя."));
}

void ChatScreenState::answerBlock(bool confirmed) {
    // Taking the target out makes each question count once: a second answer finds it empty and
    // does nothing, and a refusal forgets it as well.
    const QString userId = std::exchange(m_blockTarget, QString());
    if (!confirmed || userId.isEmpty() || !m_peerServices.block) return;
    // The work captures copies of the function and the id, so it reads no member of the screen
    // when it runs.
    auto block = m_peerServices.block;
    startSubmission({
        .work = [block, userId]() { return block(userId); },
        .finished =
            [this, userId](bool succeeded) {
                if (!succeeded) {
                    showMessage(QStringLiteral("Не удалось заблокировать"));
                    return;
                }
                // The list keeps each id once, so blocking the same person again emits no change.
                if (!m_blockedUserIds.contains(userId)) {
                    m_blockedUserIds.append(userId);
                    emit blockedUserIdsChanged();
                }
                if (ChatsProviders* providers = chats()) providers->refreshChatMessages(m_chatId);
                showMessage(QStringLiteral("Пользователь заблокирован"));
            },
    });
}

void ChatScreenState::startCall(bool video) {
    if (!m_peer || !m_peerServices.checkCallPermissions || !m_peerServices.startCall) return;
    startDetached(runCall(*m_peer, video), [](const QString& error) {
        qCDebug(lcScreens).noquote() << QStringLiteral("chat screen: call failed: ") + error;
    });
}

// The peer comes by value, so the coroutine's frame owns it: m_peer may be reset while the call is
// being prepared.
QCoro::Task<void> ChatScreenState::runCall(User peer, bool video) {
    const OwnerGuard screen(this);
    // Copied before the first wait, because after one the members may no longer exist. From there
    // on `this` is touched only after screen.gone() said no.
    const ChatPeerServices services = m_peerServices;
    const QString chatId = m_chatId;
    QCoro::Task<CallPermissionResult> checking = services.checkCallPermissions(video);
    const CallPermissionResult permission = co_await std::move(checking);
    if (permission != CallPermissionResult::Granted) {
        // A refusal matters only to a screen still there to explain it; either way no call is
        // started.
        if (!screen.gone())
            emit callPermissionRefused(permission == CallPermissionResult::PermanentlyDenied,
                                       video);
        co_return;
    }
    const QString name = peer.name.isEmpty() ? peer.username : peer.name;
    bool started = false;
    try {
        // A granted call is started even if the screen has gone meanwhile; only the failure
        // message needs the screen.
        QCoro::Task<bool> starting = services.startCall(chatId, peer.id, name, video);
        started = co_await std::move(starting);
    } catch (...) {
        // An exception counts as a call that did not start, so both kinds of failure show the same
        // message.
        started = false;
    }
    if (!started && !screen.gone())
        showMessage(QStringLiteral("Не удалось начать звонок (нет доступа к камере/микрофону?)"));
}

void ChatScreenState::openProfile(const QString& userId) {
    // The user's own name opens nothing. For someone who is no longer a member the record is null
    // and the id alone identifies the profile.
    if (userId.isEmpty() || userId == m_me) return;
    emit profileRequested(memberRecord(m_chat, userId), userId, QString(), false);
}

void ChatScreenState::openSearch() {
    emit searchRequested();
}

void ChatScreenState::unpin() {
    ChatsProviders* providers = chats();
    // A sequence number of 0 or less means that nothing is pinned. The right is checked again
    // here, whatever the caller showed.
    if (!providers || pinnedSeq() <= 0 || !canPin()) return;
    if (auto sync = providers->syncService()) {
        // Nothing is cleared here: the banner keeps the pinned message until the chat's own data
        // says otherwise, so a failed request leaves it in place.
        startDetached(sync->unpinMessage(m_chatId), [](const QString& error) {
            qCDebug(lcScreens).noquote() << QStringLiteral("chat screen: unpin failed: ") + error;
        });
    }
}

void ChatScreenState::dismissInput() {
    emit dismissInputRequested();
    setEmojiOpen(false);
}

}  // namespace veltro
