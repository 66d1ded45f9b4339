#include "features/chats/providers/chats_providers.h"

#include "core/api/api_client.h"
#include "core/async/async_fill.h"
#include "core/async/start_detached.h"
#include "core/logging/log_categories.h"
#include "core/ui/engine_scoped.h"
#include "core/ws/api_ws_client.h"
#include "features/auth/auth_controller.h"
#include "features/chats/data/chats_api.h"
#include "features/chats/data/folders_api.h"
#include "features/chats/data/local/local_store.h"
#include "features/chats/data/local/session_store.h"
#include "features/chats/data/local/store_watches.h"
#include "features/chats/providers/chat_list_model.h"
#include "features/chats/providers/chat_search_provider.h"
#include "features/chats/providers/drafts_state.h"
#include "features/chats/providers/folders_provider.h"
#include "features/chats/providers/message_list_model.h"
#include "features/chats/providers/message_search_provider.h"
#include "features/chats/providers/presence_state.h"
#include "features/chats/providers/typing_frames.h"
#include "features/chats/providers/typing_indicator.h"
#include "features/chats/providers/unread_providers.h"
#include "features/chats/providers/upload_progress.h"
#include "features/media/upload_service.h"

#include <stdexcept>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace veltro {

namespace {

// Read positions for a process without preferences: kept until the process ends.
class ProcessUnackedReads : public UnackedReadsStore {
public:
    QCoro::Task<UnackedReads> load() override {
        UnackedReads copy = m_reads;
        co_return copy;
    }
    QCoro::Task<> save(UnackedReads reads) override {
        m_reads = std::move(reads);
        co_return;
    }

private:
    UnackedReads m_reads;
};

// Reading and decoding a list leaves its buffers free in the allocator's arenas of several
// threads: the pages go back to the system rather than stay with the process.
void giveBackFreedMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

}  // namespace

ChatsProviders::ChatsProviders(Inputs inputs, ChatsProvidersSettings settings, QObject* parent)
    : QObject(parent), m_inputs(std::move(inputs)), m_settings(std::move(settings)) {
    if (m_inputs.authController) {
        m_currentUserId = m_inputs.authController->state().userId();
        connect(m_inputs.authController, &AuthController::stateChanged, this,
                &ChatsProviders::onAuthState);
    }
    if (m_inputs.localStore) {
        connect(m_inputs.localStore, &LocalStore::mediaLocalChanged, this,
                &ChatsProviders::onMediaLocalChanged);
        // Another user's store, or an emptied one: no look-up of the old one holds.
        connect(m_inputs.localStore, &LocalStore::allMessagesChanged, this,
                [this] { m_recentMediaPaths.clear(); });
    }
}

ChatsProviders::~ChatsProviders() {
    closeSessionStore();
    qDeleteAll(m_messageSearches);
    disposeSyncService();
    if (m_ws && m_ownsWs) m_ws->dispose();
}

LocalStore& ChatsProviders::localStore() {
    if (!m_inputs.localStore) throw std::logic_error("localStoreProvider must be overridden");
    return *m_inputs.localStore;
}

ChatsApi& ChatsProviders::chatsApi() {
    if (!m_chatsApi) m_chatsApi = std::make_unique<ChatsApi>(m_inputs.apiClient);
    return *m_chatsApi;
}

FoldersApi& ChatsProviders::foldersApi() {
    if (!m_foldersApi) m_foldersApi = std::make_unique<FoldersApi>(m_inputs.apiClient);
    return *m_foldersApi;
}

WsClient& ChatsProviders::wsClient() {
    if (!m_ws) {
        if (m_inputs.wsClient) {
            m_ws = m_inputs.wsClient;
        } else {
            m_ws = makeApiWsClient(m_inputs.apiClient, m_settings.ws);
            m_ownsWs = true;
        }
        connect(m_ws.get(), &WsClient::states, this, &ChatsProviders::wsStateChanged);
    }
    return *m_ws;
}

UnackedReadsStore& ChatsProviders::unackedReadsStore() {
    if (!m_unackedReads || m_unackedReadsUser != m_currentUserId) {
        m_unackedReadsUser = m_currentUserId;
        m_unackedReads =
            m_inputs.unackedReadsFor ? m_inputs.unackedReadsFor(m_currentUserId) : nullptr;
        if (!m_unackedReads) m_unackedReads = std::make_shared<ProcessUnackedReads>();
    }
    return *m_unackedReads;
}

std::shared_ptr<SyncService> ChatsProviders::syncService() {
    m_syncWanted = true;
    // Signed out there is nothing to synchronise: a service without a session would only draw
    // refusals from the server, and each refusal would count as an expired session.
    if (!m_sync && !m_currentUserId.isEmpty()) buildSyncService();
    return m_sync;
}

std::shared_ptr<SessionStore> ChatsProviders::sessionStore() {
    if (m_currentUserId.isEmpty() || !m_inputs.localStore) return nullptr;
    if (!m_sessionStore) m_sessionStore = std::make_shared<SessionStore>(*m_inputs.localStore);
    return m_sessionStore;
}

void ChatsProviders::closeSessionStore() {
    if (std::shared_ptr<SessionStore> old = std::exchange(m_sessionStore, nullptr)) old->close();
}

WsState ChatsProviders::wsState() {
    syncService();
    return wsClient().state();
}

void ChatsProviders::buildSyncService() {
    unackedReadsStore();
    m_sync =
        std::make_shared<SyncService>(chatsApi(), m_currentUserId, localStore(), m_unackedReads,
                                      m_inputs.uploadService.get(), wsClient(), m_settings.sync);
    m_sync->onFoldersChanged = [self = QPointer<ChatsProviders>(this)] {
        if (self) startDetached(self->folders()->refresh());
    };
    connect(m_sync.get(), &SyncService::deltaSyncEnded, this, [this, sync = m_sync.get()] {
        if (sync != m_sync.get() || !m_emptyUntilSynced || !m_chatsList) return;
        // The store as it is now, with what the sync wrote (its changes may still be on their
        // way to the old watch), also under rows kept from before the sign-in.
        watchStoreChats();
    });
    connect(m_sync.get(), &SyncService::sendRefused, this, &ChatsProviders::sendRefused);
    m_sync->start();
    ++m_syncBuilds;
    if (m_presence) m_presence->follow(m_sync);
    m_uploads.forEachLive([this](UploadProgress& progress) { progress.follow(m_sync); });
    emit syncServiceChanged();
}

void ChatsProviders::disposeSyncService() {
    if (!m_sync) return;
    std::shared_ptr<SyncService> old = std::move(m_sync);
    // Whatever the old session still has under way may finish, but writes nothing any more:
    // dispose() closes the service's view of the store at once.
    old->onFoldersChanged = nullptr;
    startDetached(old->dispose());
    if (std::shared_ptr<LiveLocationService> live = std::exchange(m_liveLocation, nullptr)) {
        live->dispose();
    }
}

std::shared_ptr<LiveLocationService> ChatsProviders::liveLocationService() {
    std::shared_ptr<SyncService> sync = syncService();
    if (!m_liveLocation && sync) {
        m_liveLocation = std::shared_ptr<LiveLocationService>(
            new LiveLocationService(sync, m_inputs.geolocation, m_settings.liveLocation),
            [](LiveLocationService* service) { service->deleteLater(); });
    }
    return m_liveLocation;
}

void ChatsProviders::onAuthState(const AuthState& state) {
    const QString userId = state.userId();
    // A newer record of the same user changes nothing here: the session goes on.
    if (userId == m_currentUserId) return;
    const bool wasSignedIn = !m_currentUserId.isEmpty();
    m_currentUserId = userId;
    closeSessionStore();
    const bool hadService = m_sync != nullptr;
    disposeSyncService();
    if (hadService && userId.isEmpty()) emit syncServiceChanged();
    // The socket speaks for the previous account until it authenticates again.
    if (m_ws) m_ws->reconnectNow();
    if (m_chatsList) {
        m_chatsList->setCurrentUserId(userId);
        // Rows read for the account now signed in (at start-up, the store's owner) stay on
        // screen; anyone else's go at once, and the list loads again. Rows read before anyone
        // was signed in are already the owner's store as it is, so they are not read twice; a
        // first read still on its way (at start-up) reads the store as it is anyway.
        if (!m_chatsList->loading()) {
            const bool ownersRows = !userId.isEmpty() && m_chatsListOwner == userId;
            const bool readBeforeSignIn = !wasSignedIn && m_chatsList->count() > 0;
            if (!ownersRows) m_chatsList->restartLoading();
            if (!ownersRows || !readBeforeSignIn) watchStoreChats();
        }
    }
    if (m_filteredChats) m_filteredChats->setCurrentUserId(userId);
    if (m_folders) m_folders->rebuild(userId);
    m_answeredSearches.clear();
    emit currentUserIdChanged(userId);
    if (m_syncWanted && !userId.isEmpty()) buildSyncService();
    refilter();
}

ChatListModel* ChatsProviders::chatsList() {
    if (!m_chatsList) {
        m_chatsList = std::make_unique<ChatListModel>();
        m_chatsList->setCurrentUserId(m_currentUserId);
        watchStoreChats();
    }
    syncService();
    return m_chatsList.get();
}

// A new watch: what the previous one still had on its way is dropped, and the list's next value
// is the store as it is now.
void ChatsProviders::watchStoreChats() {
    // Whose rows this read brings: the signed-in user's, or before a sign-in the account the
    // store was last written for. Taken before the read starts, so that a store cleared for
    // another account meanwhile can only have given fewer rows than the label says.
    m_chatsListOwner = !m_currentUserId.isEmpty() ? std::optional(m_currentUserId)
                       : m_inputs.authController  ? m_inputs.authController->localDataOwner()
                                                  : std::nullopt;
    std::unique_ptr<ChatRowsWatch> watch = localStore().watchChatRows();
    ChatRowsWatch* w = watch.get();
    m_emptyUntilSynced = false;
    m_chatsToHandOver.clear();
    connect(w, &ChatRowsWatch::reset, this, &ChatsProviders::onStoreChats);
    connect(w, &ChatRowsWatch::patched, this, &ChatsProviders::onStorePatch);
    connect(w, &ChatRowsWatch::failed, this, [this](const QString& error) {
        m_chatsList->setError(error);
        onChatsList();
    });
    m_chatsWatch = std::move(watch);
    w->start();
}

void ChatsProviders::onStoreChats(const QList<Chat>& chats) {
    // An empty store before the first sync has ended may only mean that the chats are on their
    // way (a new sign-in): the list goes on loading until they come or the sync ends.
    const bool firstSyncAhead =
        !m_currentUserId.isEmpty() && m_syncWanted && !(m_sync && m_sync->hasSyncedOnce());
    if (chats.isEmpty() && firstSyncAhead) {
        m_emptyUntilSynced = true;
        m_chatsToHandOver.clear();
        // Rows still shown were read before the store was emptied: no one's any more.
        if (m_chatsList->count() > 0) m_chatsList->restartLoading();
        return;
    }
    m_chatsToHandOver.clear();
    m_chatsList->setChats(chats);
    onChatsList();
    giveBackFreedMemory();
}

void ChatsProviders::handOverSlice() {
    if (m_sliceScheduled || m_chatsToHandOver.isEmpty()) return;
    m_sliceScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_sliceScheduled = false;
            if (m_chatsToHandOver.isEmpty()) return;
            const qsizetype size = std::min(kChatListSlice, m_chatsToHandOver.size());
            const ChatRowsPatch slice{m_chatsToHandOver.first(size), {}};
            m_chatsToHandOver.remove(0, size);
            onChatsPatch(slice);
            if (m_chatsToHandOver.isEmpty()) {
                qCDebug(lcChatList).noquote()
                    << QStringLiteral("chat list handed over: %1 chats").arg(m_chatsList->count());
                giveBackFreedMemory();
            }
            handOverSlice();
        },
        Qt::QueuedConnection);
}

// A patch of more chats than a slice (the list below its top) is handed over a slice per turn.
// A chat the store changed since is no longer handed over from it.
void ChatsProviders::onStorePatch(const ChatRowsPatch& patch) {
    if (!m_chatsToHandOver.isEmpty()) {
        QSet<QString> named = patch.removed;
        for (const Chat& chat : patch.stored) named.insert(chat.id);
        m_chatsToHandOver.removeIf([&named](const Chat& chat) { return named.contains(chat.id); });
    }
    if (patch.stored.size() <= kChatListSlice) {
        onChatsPatch(patch);
        return;
    }
    if (!patch.removed.isEmpty()) onChatsPatch(ChatRowsPatch{{}, patch.removed});
    QList<Chat> stored = patch.stored;
    ChatListModel::sortInChatOrder(stored);
    m_chatsToHandOver.append(stored);
    handOverSlice();
}

void ChatsProviders::setTotalUnread(qint64 total) {
    if (total == m_totalUnread) return;
    m_totalUnread = int(total);
    emit totalUnreadChanged(m_totalUnread);
}

void ChatsProviders::onChatsList() {
    qint64 total = 0;
    if (m_chatsList->error().isEmpty()) {
        for (int row = 0; row < m_chatsList->count(); ++row)
            total += unreadShownOf(m_chatsList->at(row));
    }
    setTotalUnread(total);
    refilter();
    emit chatsListReplaced();
    // Each open chat is read again after every change of the list.
    for (auto it = m_openChats.begin(); it != m_openChats.end();) {
        auto value = m_chats.find(*it);
        if (!value) {
            it = m_openChats.erase(it);
            continue;
        }
        readChat(value, *it);
        ++it;
    }
}

// A few chats changed: the total, the filtered list and the open chats follow from those alone.
void ChatsProviders::onChatsPatch(const ChatRowsPatch& patch) {
    qint64 total = m_totalUnread;
    for (const QString& chatId : patch.removed) {
        if (const Chat* old = m_chatsList->chatById(chatId)) total -= unreadShownOf(*old);
    }
    for (const Chat& chat : patch.stored) {
        if (const Chat* old = m_chatsList->chatById(chat.id)) total -= unreadShownOf(*old);
        total += unreadShownOf(chat);
    }
    const bool wasShown = !m_chatsList->loading() && m_chatsList->error().isEmpty();
    m_chatsList->applyPatch(patch);
    if (!wasShown) {
        onChatsList();
        return;
    }
    setTotalUnread(total);
    if (m_filteredChats) {
        ChatRowsPatch matching{{}, patch.removed};
        for (const Chat& chat : patch.stored) {
            if (chatNameMatches(chat, m_chatSearchQuery, m_currentUserId)) {
                matching.stored.append(chat);
            } else {
                matching.removed.insert(chat.id);
            }
        }
        m_filteredChats->applyPatch(matching);
    }
    emit chatsPatched(patch);
    for (const Chat& chat : patch.stored) {
        if (!m_openChats.contains(chat.id)) continue;
        if (auto value = m_chats.find(chat.id)) value->setValue(std::optional<Chat>(chat));
    }
    for (const QString& chatId : patch.removed) {
        if (!m_openChats.contains(chatId)) continue;
        if (auto value = m_chats.find(chatId)) value->setValue(std::optional<Chat>());
    }
}

void ChatsProviders::readChat(const std::shared_ptr<AsyncValue<std::optional<Chat>>>& value,
                              const QString& chatId) {
    LocalStore* store = &localStore();
    fillAsync<std::optional<Chat>>(value, [store, chatId] { return store->getChat(chatId); });
}

std::shared_ptr<AsyncValue<std::optional<Chat>>> ChatsProviders::chat(const QString& chatId) {
    chatsList();
    if (auto existing = m_chats.find(chatId)) return existing;
    auto value = m_chats.get(chatId, [] { return new AsyncValue<std::optional<Chat>>(); });
    m_openChats.insert(chatId);
    readChat(value, chatId);
    return value;
}

void ChatsProviders::refreshChat(const QString& chatId) {
    if (auto value = m_chats.find(chatId)) readChat(value, chatId);
}

void ChatsProviders::refreshChatMessages(const QString& chatId) {
    m_windows.forEachLive([&chatId](MessageListModel& window) {
        if (window.chatId() == chatId) window.refresh();
    });
}

std::shared_ptr<MessageListModel> ChatsProviders::chatMessages(const QString& chatId, int limit,
                                                               qint64 ceiling) {
    LocalStore& store = localStore();
    return m_windows.get({chatId, limit, ceiling}, [&store, chatId, limit, ceiling] {
        auto* model = new MessageListModel(chatId, limit, ceiling);
        model->follow(store.watchMessageRows(chatId, limit, ceiling));
        return model;
    });
}

int ChatsProviders::totalUnread() {
    chatsList();
    return m_totalUnread;
}

DraftsState* ChatsProviders::drafts() {
    if (!m_drafts) m_drafts = std::make_unique<DraftsState>(localStore());
    return m_drafts.get();
}

PresenceState* ChatsProviders::presence() {
    if (!m_presence) {
        m_presence = std::make_unique<PresenceState>();
        m_presence->follow(syncService());
    }
    return m_presence.get();
}

std::shared_ptr<TypingIndicator> ChatsProviders::typing(const QString& chatId) {
    if (!m_typingFrames) {
        m_typingFrames = std::make_unique<TypingFrames>(
            wsClient().eventRouter(), [this](const QString& id) { return m_typing.find(id); });
    }
    return m_typing.get(chatId, [this, chatId] {
        return new TypingIndicator(
            chatId,
            [self = QPointer<ChatsProviders>(this)] {
                return self ? self->currentUserId() : QString();
            },
            m_settings.typingTimeout);
    });
}

std::shared_ptr<UploadProgress> ChatsProviders::uploadProgress(const QString& clientMsgId) {
    auto service = syncService();
    return m_uploads.get(clientMsgId, [service, clientMsgId] {
        auto* progress = new UploadProgress(clientMsgId);
        progress->follow(service);
        return progress;
    });
}

template <class T, class Call>
std::shared_ptr<AsyncValue<T>> ChatsProviders::lookUp(SharedByKey<QString, AsyncValue<T>>& cache,
                                                      const QString& key, Call call) {
    if (auto existing = cache.find(key)) return existing;
    auto value = cache.get(key, [] { return new AsyncValue<T>(); });
    const QString trimmed = key.trimmed();
    if (trimmed.isEmpty()) {
        value->setValue(T{});
        return value;
    }
    ChatsApi* api = &chatsApi();
    // An answer is kept; a failure is not, so that a later holder asks again.
    connect(
        value.get(), &AsyncState::changed, this,
        [this, answered = std::weak_ptr<AsyncValue<T>>(value)] {
            auto held = answered.lock();
            if (held && held->hasValue()) m_answeredSearches.push_back(held);
        },
        Qt::SingleShotConnection);
    fillAsync<T>(value, [api, call, trimmed] { return call(*api, trimmed); });
    return value;
}

std::shared_ptr<AsyncValue<QList<User>>> ChatsProviders::userSearch(const QString& query) {
    return lookUp<QList<User>>(m_userSearches, query,
                               [](ChatsApi& api, const QString& q) { return api.searchUsers(q); });
}

std::shared_ptr<AsyncValue<QList<ChannelSearchItem>>> ChatsProviders::channelSearch(
    const QString& query) {
    return lookUp<QList<ChannelSearchItem>>(
        m_channelSearches, query,
        [](ChatsApi& api, const QString& q) { return api.searchChannels(q); });
}

std::shared_ptr<AsyncValue<User>> ChatsProviders::userProfile(const QString& userId) {
    if (auto existing = m_profiles.find(userId)) return existing;
    auto value = m_profiles.get(userId, [] { return new AsyncValue<User>(); });
    ChatsApi* api = &chatsApi();
    fillAsync<User>(value, [api, userId] { return api->getUser(userId); });
    return value;
}

namespace {

QCoro::Task<std::optional<MediaLocalPaths>> findMediaPaths(LocalStore* store, MediaPathsKey key) {
    if (key.attachmentId && !key.attachmentId->isEmpty()) {
        std::optional<MediaLocalPaths> found = co_await store->getMediaLocal(*key.attachmentId);
        if (found) co_return found;
    }
    if (key.clientMsgId && !key.clientMsgId->isEmpty()) {
        const QString pendingKey = QStringLiteral("c:") + *key.clientMsgId;
        std::optional<MediaLocalPaths> pending = co_await store->getMediaLocal(pendingKey);
        co_return pending;
    }
    co_return std::nullopt;
}

bool namesMediaKey(const MediaPathsKey& lookup, const QString& storeKey) {
    return lookup.attachmentId == storeKey ||
           (lookup.clientMsgId && MediaLocalPaths::pendingKey(*lookup.clientMsgId) == storeKey);
}

}  // namespace

std::shared_ptr<AsyncValue<std::optional<MediaLocalPaths>>> ChatsProviders::localMediaPaths(
    const MediaPathsKey& key) {
    // The kept look-ups stay live, so the shared ones find them too.
    if (auto existing = m_mediaPaths.find(key)) return existing;
    auto value =
        m_mediaPaths.get(key, [] { return new AsyncValue<std::optional<MediaLocalPaths>>(); });
    readMediaPaths(key, value);
    m_recentMediaPaths.append({key, value});
    if (m_recentMediaPaths.size() > kRecentMediaPaths) m_recentMediaPaths.removeFirst();
    return value;
}

void ChatsProviders::readMediaPaths(
    const MediaPathsKey& key,
    const std::shared_ptr<AsyncValue<std::optional<MediaLocalPaths>>>& value) {
    LocalStore* store = &localStore();
    fillAsync<std::optional<MediaLocalPaths>>(value,
                                              [store, key] { return findMediaPaths(store, key); });
}

void ChatsProviders::onMediaLocalChanged(const QString& storeKey) {
    for (const auto& [key, value] : std::as_const(m_recentMediaPaths)) {
        if (namesMediaKey(key, storeKey)) readMediaPaths(key, value);
    }
}

FolderSelection* ChatsProviders::selectedFolder() {
    if (!m_selectedFolder) m_selectedFolder = std::make_unique<FolderSelection>();
    return m_selectedFolder.get();
}

FoldersNotifier* ChatsProviders::folders() {
    if (!m_folders) {
        m_folders = std::make_unique<FoldersNotifier>(foldersApi(), *selectedFolder());
        m_folders->rebuild(m_currentUserId);
    }
    return m_folders.get();
}

void ChatsProviders::setChatSearchQuery(const QString& query) {
    if (query == m_chatSearchQuery) return;
    m_chatSearchQuery = query;
    refilter(Refiltering::anotherSearch);
    emit chatSearchQueryChanged(query);
}

void ChatsProviders::setChatFilter(ChatFilter filter) {
    if (filter == m_chatFilter) return;
    m_chatFilter = filter;
    emit chatFilterChanged();
}

ChatListModel* ChatsProviders::filteredChats() {
    if (!m_filteredChats) {
        m_filteredChats = std::make_unique<ChatListModel>();
        m_filteredChats->setCurrentUserId(m_currentUserId);
    }
    chatsList();
    refilter();
    return m_filteredChats.get();
}

void ChatsProviders::refilter(Refiltering how) {
    if (!m_filteredChats || !m_chatsList) return;
    if (m_chatsList->loading()) return;
    if (!m_chatsList->error().isEmpty()) {
        m_filteredChats->setError(m_chatsList->error());
        return;
    }
    const QList<ChatListModel::Row> matching =
        filterChatsByName(m_chatsList->rows(), m_chatSearchQuery, m_currentUserId);
    if (how == Refiltering::anotherSearch) {
        m_filteredChats->replaceRows(matching);
    } else {
        m_filteredChats->setRows(matching);
    }
}

void ChatsProviders::install(QQmlEngine& engine, ChatsProviders& providers) {
    EngineScoped<ChatsProviders>::install(engine, providers);
}

ChatsProviders* ChatsProviders::forObject(const QObject* object) {
    return EngineScoped<ChatsProviders>::forObject(object);
}

MessageSearchNotifier* ChatsProviders::messageSearch(const QString& chatId) {
    MessageSearchNotifier*& notifier = m_messageSearches[chatId];
    if (!notifier) {
        notifier = new MessageSearchNotifier(chatId, chatsApi(), m_settings.messageSearchPause);
    }
    return notifier;
}

}  // namespace veltro
