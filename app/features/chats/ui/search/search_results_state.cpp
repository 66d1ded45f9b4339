#include "features/chats/ui/search/search_results_state.h"

#include "features/chats/providers/chat_list_model.h"
#include "features/chats/providers/chats_providers.h"

#include <QSet>
#include <QVariantMap>

namespace veltro {

namespace {

// A blank text searches nothing, which is a finished search.
template <class T>
QString statusOf(const std::shared_ptr<AsyncValue<T>>& value) {
    if (value && value->isLoading()) return QStringLiteral("loading");
    if (!value) return QStringLiteral("ready");
    return value->hasError() ? QStringLiteral("error") : QStringLiteral("ready");
}

// The other member of every dialog the user has. Channels are left out: their "peer" is just
// their first other member, who has no dialog with the user yet.
QSet<QString> knownPeersOf(const ChatListModel& list, const QString& me) {
    QSet<QString> peers;
    for (int row = 0; row < list.rowCount(); ++row) {
        const Chat& chat = list.at(row);
        if (chat.type != QLatin1String("dialog")) continue;
        if (const std::optional<User> peer = chat.peer(me)) peers.insert(peer->id);
    }
    return peers;
}

}  // namespace

SearchResultsState::SearchResultsState(ScreenServices* services, ChatsProviders* chats,
                                       QObject* parent)
    : ChatsStateBase(services, chats, parent) {
    attachOnce();
}

void SearchResultsState::attach() {
    m_chatsModel = chats()->filteredChats();
    m_chatList = chats()->chatsList();
    // A dialog opened or left changes who is a known peer.
    connect(m_chatList, &ChatListModel::chatsApplied, this, [this] {
        if (m_users && m_users->hasValue()) emit usersChanged();
    });
    emit chatsModelChanged();
    search();
}

void SearchResultsState::setQuery(const QString& query) {
    if (query == m_query) return;
    m_query = query;
    emit queryChanged();
    search();
}

void SearchResultsState::setCurrentUserId(const QString& userId) {
    if (userId == m_me) return;
    m_me = userId;
    emit usersChanged();
}

void SearchResultsState::search() {
    if (!chats()) return;
    const QString trimmed = m_query.trimmed();
    if (m_channels) m_channels->disconnect(this);
    if (m_users) m_users->disconnect(this);
    m_channels.reset();
    m_users.reset();
    // A blank text asks nothing: the chat list is shown instead.
    if (!trimmed.isEmpty()) {
        m_channels = chats()->channelSearch(trimmed);
        m_users = chats()->userSearch(trimmed);
        connect(m_channels.get(), &AsyncState::changed, this, &SearchResultsState::channelsChanged);
        connect(m_users.get(), &AsyncState::changed, this, &SearchResultsState::usersChanged);
    }
    emit channelsChanged();
    emit usersChanged();
}

QString SearchResultsState::channelsStatus() const {
    return statusOf(m_channels);
}

QVariantList SearchResultsState::channels() const {
    QVariantList out;
    if (!m_channels || !m_channels->hasValue()) return out;
    for (const ChannelSearchItem& hit : *m_channels->value()) {
        out.append(QVariantMap{{QStringLiteral("id"), hit.id},
                               {QStringLiteral("title"), hit.title},
                               {QStringLiteral("username"), hit.username},
                               {QStringLiteral("subscriberCount"), hit.subscriberCount}});
    }
    return out;
}

QString SearchResultsState::usersStatus() const {
    return statusOf(m_users);
}

QVariantList SearchResultsState::users() const {
    QVariantList out;
    if (!m_users || !m_users->hasValue()) return out;
    const QSet<QString> known = m_chatList ? knownPeersOf(*m_chatList, m_me) : QSet<QString>();
    for (const User& user : *m_users->value()) {
        if (user.id == m_me || known.contains(user.id)) continue;
        out.append(QVariantMap{{QStringLiteral("id"), user.id},
                               {QStringLiteral("name"), user.name},
                               {QStringLiteral("username"), user.username}});
    }
    return out;
}

}  // namespace veltro
