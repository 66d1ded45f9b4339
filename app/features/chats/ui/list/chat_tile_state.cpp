#include "features/chats/ui/list/chat_tile_state.h"

#include "core/async/start_detached.h"
#include "core/logging/log_categories.h"
#include "core/responsive/responsive.h"
#include "core/router/app_router.h"
#include "core/ui/screen_services.h"
#include "features/chats/format/chat_format.h"
#include "features/chats/providers/chats_providers.h"
#include "features/chats/providers/drafts_state.h"
#include "features/chats/providers/presence_state.h"
#include "features/chats/providers/typing_indicator.h"
#include "features/chats/ui/shell/chat_opening.h"

#include <QVariantMap>

namespace veltro {

namespace {
// The service puts a refused change back itself; the tile only notes it.
void runQuietly(QCoro::Task<> task, const char* action) {
    startDetached(std::move(task), [action](const QString& error) {
        qCDebug(lcChatList).noquote()
            << QStringLiteral("chat tile: %1 failed: ").arg(QLatin1String(action)) + error;
    });
}
}  // namespace

ChatTileState::ChatTileState(ChatsProviders* providers, Router* router, QObject* parent)
    : QObject(parent), m_providers(providers), m_router(router), m_complete(providers != nullptr) {
    connect(this, &ChatTileState::valuesChanged, this, &ChatTileState::spokenTextChanged);
    connect(this, &ChatTileState::liveChanged, this, &ChatTileState::spokenTextChanged);
}

ChatTileState::~ChatTileState() = default;

void ChatTileState::componentComplete() {
    // Once per process: start-up measurements end at the first frame after it.
    static bool firstTile = true;
    if (firstTile) {
        firstTile = false;
        qCDebug(lcChatList).noquote() << QStringLiteral("first chat tile made");
    }
    if (!m_providers) m_providers = ChatsProviders::forObject(this);
    m_complete = true;
    follow();
}

void ChatTileState::setChat(const ChatRecord& record) {
    m_record = record;
    recompute();
}

void ChatTileState::setCurrentUserId(const QString& me) {
    if (me == m_me) return;
    m_me = me;
    recompute();
}

void ChatTileState::setSelected(bool selected) {
    if (selected == m_selected) return;
    m_selected = selected;
    emit selectedChanged();
    follow();
}

void ChatTileState::recompute() {
    m_values = chatTileValues(chatData(), m_me);
    const auto& preview = chatData().lastMessage;
    m_time = preview ? formatChatTime(preview->createdAt.toLocal(), QDateTime::currentDateTime())
                     : QString();
    emit valuesChanged();
    follow();
}

QString ChatTileState::tick() const {
    switch (m_values.tick) {
        case OwnTick::read:
            return QStringLiteral("read");
        case OwnTick::sent:
            return QStringLiteral("sent");
        case OwnTick::none:
            break;
    }
    return {};
}

QVariantList ChatTileState::actions() const {
    QVariantList list;
    for (const ChatAction& action : chatActionsOf(chatData())) {
        list.append(QVariantMap{{QStringLiteral("id"), action.id},
                                {QStringLiteral("icon"), action.icon},
                                {QStringLiteral("label"), action.label}});
    }
    return list;
}

// Watches only this chat's values: its typing state, its draft unless the chat is open beside
// the list, and its peer's presence in a dialog.
void ChatTileState::follow() {
    if (!m_complete || !m_providers) return;
    const QString chatId = chatData().id;
    if (chatId != m_typingChatId) {
        disconnect(m_typingChanged);
        m_typing.reset();
        m_typingChatId = chatId;
        if (!chatId.isEmpty()) {
            m_typing = m_providers->typing(chatId);
            m_typingChanged = connect(m_typing.get(), &TypingIndicator::changed, this,
                                      &ChatTileState::refreshLive);
        }
    }
    const bool wantsDraft = !m_selected && !chatId.isEmpty();
    if (wantsDraft && !m_draftChanged) {
        m_draftChanged = connect(m_providers->drafts(), &DraftsState::draftChanged, this,
                                 [this](const QString& changed) {
                                     if (changed == chatData().id) refreshLive();
                                 });
    } else if (!wantsDraft && m_draftChanged) {
        disconnect(m_draftChanged);
    }
    const bool wantsPresence = m_values.peerId.has_value();
    if (wantsPresence && !m_presenceChanged) {
        m_presenceChanged = connect(m_providers->presence(), &PresenceState::presenceChanged, this,
                                    [this](const QString& userId) {
                                        if (userId == m_values.peerId) refreshLive();
                                    });
    } else if (!wantsPresence && m_presenceChanged) {
        disconnect(m_presenceChanged);
    }
    refreshLive();
}

void ChatTileState::refreshLive() {
    QString typingText;
    if (m_typing) {
        const QString name = m_typing->typingUser().value_or(QString());
        if (!name.isEmpty()) typingText = typingLineOf(chatData(), name);
    }
    const QString draft = m_draftChanged && m_providers
                              ? m_providers->drafts()->draft(chatData().id).value_or(QString())
                              : QString();
    bool online = false;
    if (m_presenceChanged && m_providers) {
        const auto presence = m_providers->presence()->presence(*m_values.peerId);
        online = presence && presence->online;
    }
    if (typingText == m_typingText && draft == m_draft && online == m_online) return;
    m_typingText = typingText;
    m_draft = draft;
    m_online = online;
    emit liveChanged();
}

QString ChatTileState::lineKind() const {
    if (!m_typingText.isEmpty()) return QStringLiteral("typing");
    if (!m_draft.isEmpty()) return QStringLiteral("draft");
    return QStringLiteral("preview");
}

ChatTileState::Line ChatTileState::lastLine() const {
    if (!m_typingText.isEmpty()) return {{}, m_typingText};
    if (!m_draft.isEmpty()) return {QStringLiteral("Черновик: "), m_draft};
    return {m_values.senderPrefix, m_values.previewWord};
}

QString ChatTileState::spokenText() const {
    const Line line = lastLine();
    QStringList parts{m_values.displayName, line.lead + line.body};
    if (const qint64 unread = chatData().unreadCount; unread > 0)
        parts.append(plural(unread, QStringLiteral("непрочитанное"),
                            QStringLiteral("непрочитанных"), QStringLiteral("непрочитанных")));
    parts.removeAll(QString());
    return parts.join(QStringLiteral(", "));
}

void ChatTileState::open(double windowWidth) {
    Router* router = m_router;
    if (!router) {
        if (auto* services = ScreenServices::forObject(this)) router = services->router();
    }
    if (!router || chatData().id.isEmpty()) return;
    openChat(*router, isWideLayout(windowWidth), chatData().id, m_values.displayName);
}

void ChatTileState::runAction(const QString& id) {
    if (id == QLatin1String("mark_read"))
        markRead();
    else if (id == QLatin1String("pin"))
        togglePin();
    else if (id == QLatin1String("mute"))
        toggleMute();
    else if (id == QLatin1String("archive"))
        toggleArchive();
}

void ChatTileState::markRead() {
    const Chat& chat = chatData();
    if (chat.lastSeq <= 0 || !m_providers) return;
    if (auto sync = m_providers->syncService())
        runQuietly(sync->markRead(chat.id, chat.lastSeq), "markRead");
}

void ChatTileState::togglePin() {
    setChatState(!chatData().pinned, {}, {});
}
void ChatTileState::toggleMute() {
    setChatState({}, !chatData().muted, {});
}
void ChatTileState::toggleArchive() {
    setChatState({}, {}, !chatData().archived);
}

void ChatTileState::setChatState(std::optional<bool> pinned, std::optional<bool> muted,
                                 std::optional<bool> archived) {
    if (chatData().id.isEmpty() || !m_providers) return;
    if (auto sync = m_providers->syncService()) {
        runQuietly(sync->setChatState(chatData().id, pinned, muted, archived), "setChatState");
    }
}

}  // namespace veltro
