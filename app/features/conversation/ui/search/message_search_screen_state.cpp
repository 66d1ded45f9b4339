/*
 * Connects the search panel to the notifier that holds the chat's search. The getters read the
 * notifier's state directly, and searchChanged tells QML to read them again. bindNotifier looks
 * the notifier up by the screen's chat id, so it runs again when the screen or that id changes. A
 * jump or step first moves the active hit in the notifier, then passes its seq through goTo to
 * goToSeq, which tries to fetch a message outside the window before asking the list to reveal it.
 */
#include "features/conversation/ui/search/message_search_screen_state.h"

#include "core/async/owner_guard.h"
#include "core/async/start_detached.h"
#include "features/chats/format/chat_format.h"
#include "features/chats/providers/chats_providers.h"
#include "features/chats/providers/message_search_provider.h"
#include "features/conversation/ui/messages/message_items_model.h"
#include "features/conversation/ui/screen/chat_screen_state.h"

#include <QDateTime>
#include <QVariantMap>

namespace veltro {

MessageSearchScreenState::MessageSearchScreenState(QObject* parent) : QObject(parent) {}

// The fixed flag makes bindNotifier keep this notifier, whatever screen or chat id is set later.
MessageSearchScreenState::MessageSearchScreenState(MessageSearchNotifier* notifier,
                                                   MessageSearchJumpPorts ports, QObject* parent)
    : QObject(parent), m_notifier(notifier), m_fixedNotifier(true), m_ports(std::move(ports)) {
    bindNotifier();
}

MessageSearchScreenState::~MessageSearchScreenState() = default;

ChatScreenState* MessageSearchScreenState::screen() const {
    return m_screen;
}
MessageItemsModel* MessageSearchScreenState::items() const {
    return m_items;
}

void MessageSearchScreenState::setScreen(ChatScreenState* screen) {
    if (screen == m_screen) return;
    // Drops both connections to the former screen; otherwise its chat changes would go on
    // rebinding and refreshing this state.
    if (m_screen) disconnect(m_screen, nullptr, this, nullptr);
    m_screen = screen;
    if (m_screen) {
        // The names of the hits follow the chat's members.
        connect(m_screen, &ChatScreenState::valuesChanged, this,
                &MessageSearchScreenState::searchChanged);
        connect(m_screen, &ChatScreenState::chatIdChanged, this,
                &MessageSearchScreenState::bindNotifier);
    }
    bindNotifier();
    emit screenChanged();
}

void MessageSearchScreenState::setItems(MessageItemsModel* items) {
    if (items == m_items) return;
    m_items = items;
    emit screenChanged();
}

// The chat's search is the one its providers keep for the process.
void MessageSearchScreenState::bindNotifier() {
    if (!m_fixedNotifier) {
        MessageSearchNotifier* found = nullptr;
        ChatsProviders* providers = ChatsProviders::forObject(this);
        if (providers && m_screen && !m_screen->chatId().isEmpty()) {
            found = providers->messageSearch(m_screen->chatId());
        }
        if (found == m_notifier) return;
        if (m_notifier) disconnect(m_notifier, nullptr, this, nullptr);
        m_notifier = found;
    }
    if (m_notifier) {
        // With a fixed notifier this is reached again on every change of screen; UniqueConnection
        // keeps one stateChanged from arriving twice.
        connect(m_notifier, &MessageSearchNotifier::stateChanged, this,
                &MessageSearchScreenState::searchChanged, Qt::UniqueConnection);
    }
    emit searchChanged();
}

QString MessageSearchScreenState::query() const {
    return m_notifier ? m_notifier->state().query : QString();
}
bool MessageSearchScreenState::hasQuery() const {
    return m_notifier && m_notifier->state().hasQuery();
}
bool MessageSearchScreenState::loading() const {
    return m_notifier && m_notifier->state().loading;
}
int MessageSearchScreenState::activeIndex() const {
    return m_notifier ? m_notifier->state().activeIndex : -1;
}

// The rows are built anew on each read, with one `now` for all, so their times are formatted
// against the same moment. Until the chat is loaded a hit from someone else shows the bare sender
// id.
QVariantList MessageSearchScreenState::results() const {
    QVariantList rows;
    if (!m_notifier) return rows;
    const QString me = m_screen ? m_screen->currentUserId() : QString();
    const std::optional<Chat> chat = m_screen ? m_screen->chat() : std::nullopt;
    const QDateTime now = QDateTime::currentDateTime();
    for (const Message& hit : m_notifier->state().results) {
        QString title = hit.senderId;
        // An empty own id means the user is not known yet, and must not match a hit whose sender
        // is empty.
        if (!me.isEmpty() && hit.senderId == me) {
            title = QStringLiteral("Вы");
        } else if (chat) {
            title = chat->memberName(hit.senderId);
        }
        rows.append(
            QVariantMap{{QStringLiteral("seq"), hit.seq},
                        {QStringLiteral("title"), title},
                        {QStringLiteral("preview"), hit.previewText()},
                        {QStringLiteral("time"), formatChatTime(hit.createdAt.toLocal(), now)}});
    }
    return rows;
}

// activeIndex counts from 0 and the text from 1: with five hits and index 1 it reads "2 из 5",
// with none active "0 из 5".
QString MessageSearchScreenState::counter() const {
    const int count = m_notifier ? int(m_notifier->state().results.size()) : 0;
    const int position = m_notifier && m_notifier->state().active() ? activeIndex() + 1 : 0;
    return QStringLiteral("%1 из %2").arg(position).arg(count);
}

bool MessageSearchScreenState::canStep() const {
    return m_notifier && m_notifier->state().results.size() >= 2;
}

void MessageSearchScreenState::open() {
    if (m_screen) m_screen->setSearchOpen(true);
    emit focusFieldRequested();
}

void MessageSearchScreenState::close() {
    emit fieldClearRequested();
    // The notifier outlives this state, so hiding the panel alone would leave the old query and
    // hits for the next opening.
    if (m_notifier) m_notifier->clear();
    if (m_screen) {
        m_screen->setSearchOpen(false);
        m_screen->dismissInput();
    }
}

void MessageSearchScreenState::setQuery(const QString& text) {
    if (m_notifier) m_notifier->setQuery(text);
}

void MessageSearchScreenState::jumpTo(int index) {
    if (!m_notifier) return;
    m_notifier->selectIndex(index);
    // The hit is read back from the notifier instead of taken by `index`, so the list follows what
    // really became active, and stays put when nothing did.
    const std::optional<Message> active = m_notifier->state().active();
    goTo(active ? std::optional<qint64>(active->seq) : std::nullopt);
}

void MessageSearchScreenState::previous() {
    if (!m_notifier) return;
    // The notifier moves the active hit and returns it; an empty answer makes goTo do nothing.
    const std::optional<Message> hit = m_notifier->prev();
    goTo(hit ? std::optional<qint64>(hit->seq) : std::nullopt);
}

void MessageSearchScreenState::next() {
    if (!m_notifier) return;
    const std::optional<Message> hit = m_notifier->next();
    goTo(hit ? std::optional<qint64>(hit->seq) : std::nullopt);
}

void MessageSearchScreenState::goTo(const std::optional<qint64>& seq) {
    // The seq is passed by value, because the coroutine may still be waiting after the caller's
    // optional is gone.
    if (seq) startDetached(goToSeq(*seq));
}

QCoro::Task<void> MessageSearchScreenState::goToSeq(qint64 seq) {
    const OwnerGuard guard(this);
    // A given port takes precedence over the items model. With neither, the message counts as
    // outside the window and goes through the fetch.
    const bool inWindow =
        m_ports.inWindow ? m_ports.inWindow(seq) : (m_items && m_items->rowOfSeq(seq) >= 0);
    if (!inWindow) {
        const QString chatId = m_notifier ? m_notifier->chatId() : QString();
        try {
            if (m_ports.ensureStored) {
                co_await m_ports.ensureStored(chatId, seq);
            } else if (ChatsProviders* providers = ChatsProviders::forObject(this)) {
                // The local shared pointer keeps the service alive while the coroutine waits on
                // it.
                if (std::shared_ptr<SyncService> sync = providers->syncService()) {
                    co_await sync->ensureMessageLoaded(chatId, seq);
                }
            }
        } catch (...) {
            // The move is tried all the same: the message may be stored already.
        }
        // This object may be destroyed during the wait, so the guard is asked before any member is
        // touched again. The result of the fetch is not looked at: the reveal follows either way.
        if (guard.gone()) co_return;
    }
    emit revealRequested(seq);
}

}  // namespace veltro
