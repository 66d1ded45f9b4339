#pragma once

#include "core/async/async_value.h"
#include "core/data/user.h"
#include "core/ws/ws_client.h"
#include "features/chats/data/channel_search_item.h"
#include "features/chats/data/live_location_service.h"
#include "features/chats/data/local/media_local_paths.h"
#include "features/chats/data/sync_service.h"
#include "features/chats/providers/shared_by_key.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QQmlEngine;

namespace veltro {

class ApiClient;
class AuthController;
class AuthState;
class ChatListModel;
class ChatsApi;
class DraftsState;
class FolderSelection;
class FoldersApi;
class FoldersNotifier;
class LocalStore;
class MessageListModel;
class MessageSearchNotifier;
class PresenceState;
class SessionStore;
struct ChatRowsPatch;
class TypingFrames;
class TypingIndicator;
class UploadProgress;
class UploadService;

namespace platform {
class Geolocation;
}

// Which active chats the chat list shows: all of them, or those with unread messages.
enum class ChatFilter { All, Unread };

struct ChatsProvidersSettings {
    std::chrono::milliseconds typingTimeout{4000};      // after the last typing event of a user
    std::chrono::milliseconds messageSearchPause{300};  // after the last change of the query
    // How long the connection may be missing before the connection banner shows.
    std::chrono::milliseconds connectionBannerGrace{1500};
    WsSettings ws{};
    SyncSettings sync{};
    LiveLocationSettings liveLocation{};
};

// Key of a message window: a chat, how many of its newest messages are wanted, and the
// newest seq it reaches (0: the chat's newest end).
struct MessageWindowKey {
    QString chatId;
    int limit = 0;
    qint64 ceiling = 0;
    friend bool operator==(const MessageWindowKey&, const MessageWindowKey&) = default;
};
inline size_t qHash(const MessageWindowKey& key, size_t seed = 0) {
    return qHashMulti(seed, key.chatId, key.limit, key.ceiling);
}

// Key of a local media lookup: the attachment id first, else the pending message's client id.
struct MediaPathsKey {
    std::optional<QString> attachmentId;
    std::optional<QString> clientMsgId;
    friend bool operator==(const MediaPathsKey&, const MediaPathsKey&) = default;
};
inline size_t qHash(const MediaPathsKey& key, size_t seed = 0) {
    return qHashMulti(seed, key.attachmentId.value_or(QString()), key.attachmentId.has_value(),
                      key.clientMsgId.value_or(QString()), key.clientMsgId.has_value());
}

// The chat data the screens watch, built on first use and shared: the chat services (chats and
// folders clients, the WebSocket client, the synchronisation service, the unacknowledged-reads
// store) and, over them, the list models and small states of the screens. Screens never read
// the synchronisation service's fields; every change, local or from the server, reaches them
// through the store's watches.
//
// The synchronisation service belongs to the signed-in user: it is disposed and built anew when
// the user id changes (sign-in, sign-out, another account), never for a newer record of the same
// user. On a change of user the socket is also re-authenticated, so nothing of the previous
// account's connection reaches the new service.
//
// Keyed values (message windows, typing, upload progress, look-ups) are shared by everyone who
// holds them and released after the last holder lets go. The in-chat searches are kept for the
// process, so a search survives switching chats.
class ChatsProviders : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("features/chats/data/local/store_watches.h")
public:
    struct Inputs {
        LocalStore* localStore = nullptr;  // start-up's store; without it readers fail
        std::shared_ptr<ApiClient> apiClient;
        AuthController* authController = nullptr;
        std::shared_ptr<UploadService> uploadService;  // may be null
        // Optional: by default the WebSocket client is created here over the REST client's fresh
        // token.
        std::shared_ptr<WsClient> wsClient;
        // The store of one user's unacknowledged read positions (the root gives the preferences
        // one); by default they are kept for the life of the process only.
        std::function<std::shared_ptr<UnackedReadsStore>(const QString& userId)> unackedReadsFor;
        // The position source of live locations; without it no share starts.
        platform::Geolocation* geolocation = nullptr;
    };

    explicit ChatsProviders(Inputs inputs, ChatsProvidersSettings settings = {},
                            QObject* parent = nullptr);
    ~ChatsProviders() override;

    // --- services ---
    // Throws std::logic_error "localStoreProvider must be overridden" without a store.
    LocalStore& localStore();
    ChatsApi& chatsApi();
    // The one REST client, for the feature APIs built over it (moderation, contacts).
    std::shared_ptr<ApiClient> apiClient() const { return m_inputs.apiClient; }
    // The position source (null without one), for sharing the current location.
    platform::Geolocation* geolocation() const { return m_inputs.geolocation; }
    FoldersApi& foldersApi();
    WsClient& wsClient();
    // The current user's; a change of user gives a new one.
    UnackedReadsStore& unackedReadsStore();
    const ChatsProvidersSettings& settings() const { return m_settings; }
    // The signed-in user's id; "" unless authenticated.
    QString currentUserId() const { return m_currentUserId; }
    // Built (and started) on first use for the current user; null while nobody is signed in.
    std::shared_ptr<SyncService> syncService();
    // The store as the signed-in user writes it; null while nobody is signed in. A screen that
    // writes takes it before its first wait and writes through it: it is closed at the change
    // of account, as the synchronisation's own view is, and a write finishing then is dropped.
    std::shared_ptr<SessionStore> sessionStore();
    // The connection state; reading it has the synchronisation service running.
    WsState wsState();
    // The signed-in user's live-location shares, over the current synchronisation service; null
    // while nobody is signed in. Disposed with that service (its running shares end for the
    // listeners): after syncServiceChanged, ask again.
    std::shared_ptr<LiveLocationService> liveLocationService();

    // --- chat list, chats, messages ---
    // The store's chat list (has the synchronisation service running). A long list is shown by
    // its top at once and takes the chats below a slice of kChatListSlice per turn.
    ChatListModel* chatsList();
    static constexpr qsizetype kChatListSlice = 1000;
    // The chat as the store has it, read again after every chat list change.
    std::shared_ptr<AsyncValue<std::optional<Chat>>> chat(const QString& chatId);
    // The newest `limit` messages of the chat; with a `ceiling` above 0, the newest `limit`
    // up to that seq.
    std::shared_ptr<MessageListModel> chatMessages(const QString& chatId, int limit,
                                                   qint64 ceiling = 0);
    // Reads the chat, or every window of the chat's messages, again at once: for a screen that
    // changed the chat over REST and wrote it into the store itself, or that now shows fewer
    // of its messages, so that every holder sees it before the next change comes.
    void refreshChat(const QString& chatId);
    void refreshChatMessages(const QString& chatId);
    // Sum of unread counts over the chats that are not archived (muted ones count).
    int totalUnread();

    // --- drafts, presence, typing, uploads ---
    DraftsState* drafts();
    PresenceState* presence();
    std::shared_ptr<TypingIndicator> typing(const QString& chatId);
    std::shared_ptr<UploadProgress> uploadProgress(const QString& clientMsgId);

    // --- look-ups over REST (a failure is the error state; a later holder asks again) ---
    // The user and channel searches keep each answered query for the signed-in user, so a text
    // searched before shows its results again without a request.
    std::shared_ptr<AsyncValue<QList<User>>> userSearch(const QString& query);
    std::shared_ptr<AsyncValue<QList<ChannelSearchItem>>> channelSearch(const QString& query);
    std::shared_ptr<AsyncValue<User>> userProfile(const QString& userId);
    std::shared_ptr<AsyncValue<std::optional<MediaLocalPaths>>> localMediaPaths(
        const MediaPathsKey& key);
    static constexpr qsizetype kRecentMediaPaths = 256;

    // --- folders and searches ---
    FoldersNotifier* folders();
    FolderSelection* selectedFolder();
    QString chatSearchQuery() const { return m_chatSearchQuery; }
    void setChatSearchQuery(const QString& query);
    // The chat list's filter; kept for the process, so it survives every screen showing it.
    ChatFilter chatFilter() const { return m_chatFilter; }
    void setChatFilter(ChatFilter filter);
    // The chat list narrowed by the search text (the whole list while it is blank).
    ChatListModel* filteredChats();
    MessageSearchNotifier* messageSearch(const QString& chatId);

    // Makes `providers` the ones the screens of `engine` find.
    static void install(QQmlEngine& engine, ChatsProviders& providers);
    // The providers of the engine that created `object`; null when none is installed.
    static ChatsProviders* forObject(const QObject* object);

    // How many synchronisation services were built so far (diagnostics and tests).
    int syncServiceBuilds() const { return m_syncBuilds; }

signals:
    void currentUserIdChanged(const QString& userId);
    // A new synchronisation service took over, or none after a sign-out (the previous one is
    // disposed).
    void syncServiceChanged();
    // The current synchronisation service's: the server refused a message sent into the chat.
    void sendRefused(const QString& chatId);
    void wsStateChanged(veltro::WsState state);
    void totalUnreadChanged(int total);
    void chatSearchQueryChanged(const QString& query);
    void chatFilterChanged();
    // The store's chat list was read whole (or failed, or ended loading): followers of the list
    // read it again.
    void chatsListReplaced();
    // A few chats changed and `chatsList` already holds them: followers patch their own rows.
    void chatsPatched(const veltro::ChatRowsPatch& patch);

private:
    void onAuthState(const AuthState& state);
    void onMediaLocalChanged(const QString& storeKey);
    void readMediaPaths(const MediaPathsKey& key,
                        const std::shared_ptr<AsyncValue<std::optional<MediaLocalPaths>>>& value);
    void buildSyncService();
    void disposeSyncService();
    void closeSessionStore();
    void watchStoreChats();
    void onStoreChats(const QList<Chat>& chats);
    void onStorePatch(const ChatRowsPatch& patch);
    void handOverSlice();
    void onChatsList();
    void onChatsPatch(const ChatRowsPatch& patch);
    void setTotalUnread(qint64 total);
    void readChat(const std::shared_ptr<AsyncValue<std::optional<Chat>>>& value,
                  const QString& chatId);
    // The list changed under the same search: its row changes are applied, so that the rows
    // shown stay put. Another search: the rows are replaced at once.
    enum class Refiltering { sameSearch, anotherSearch };
    void refilter(Refiltering how = Refiltering::sameSearch);
    template <class T, class Call>
    std::shared_ptr<AsyncValue<T>> lookUp(SharedByKey<QString, AsyncValue<T>>& cache,
                                          const QString& key, Call call);

    Inputs m_inputs;
    ChatsProvidersSettings m_settings;
    std::unique_ptr<ChatsApi> m_chatsApi;
    std::unique_ptr<FoldersApi> m_foldersApi;
    std::shared_ptr<WsClient> m_ws;
    bool m_ownsWs = false;
    std::shared_ptr<UnackedReadsStore> m_unackedReads;
    QString m_unackedReadsUser;

    QString m_currentUserId;
    std::shared_ptr<SessionStore> m_sessionStore;  // the current user's, made on first use
    std::shared_ptr<SyncService> m_sync;
    std::shared_ptr<LiveLocationService> m_liveLocation;
    int m_syncBuilds = 0;
    bool m_syncWanted = false;  // someone asked for the service: it follows every sign-in

    std::unique_ptr<ChatListModel> m_chatsList;
    std::optional<QString> m_chatsListOwner;  // the account the list's store read is for
    std::unique_ptr<QObject> m_chatsWatch;
    // The chats of a long patch (the list below its top) not yet handed to the list, in chat
    // order: it takes them a slice per turn of the event loop, so that no turn holds the screen
    // for all of them.
    QList<Chat> m_chatsToHandOver;
    bool m_sliceScheduled = false;
    // The store's first answer was empty before the first sync ended: shown once that ends.
    bool m_emptyUntilSynced = false;
    int m_totalUnread = 0;
    std::unique_ptr<DraftsState> m_drafts;
    std::unique_ptr<PresenceState> m_presence;
    std::unique_ptr<FolderSelection> m_selectedFolder;
    std::unique_ptr<FoldersNotifier> m_folders;
    QString m_chatSearchQuery;
    ChatFilter m_chatFilter = ChatFilter::All;
    std::unique_ptr<ChatListModel> m_filteredChats;
    QHash<QString, MessageSearchNotifier*> m_messageSearches;  // kept for the process

    SharedByKey<QString, AsyncValue<std::optional<Chat>>> m_chats;
    QSet<QString> m_openChats;
    SharedByKey<MessageWindowKey, MessageListModel> m_windows;
    SharedByKey<QString, TypingIndicator> m_typing;
    std::unique_ptr<TypingFrames> m_typingFrames;  // made with the first typing sign
    SharedByKey<QString, UploadProgress> m_uploads;
    SharedByKey<QString, AsyncValue<QList<User>>> m_userSearches;
    SharedByKey<QString, AsyncValue<QList<ChannelSearchItem>>> m_channelSearches;
    std::vector<std::shared_ptr<AsyncState>> m_answeredSearches;  // kept until the user changes
    SharedByKey<QString, AsyncValue<User>> m_profiles;
    SharedByKey<MediaPathsKey, AsyncValue<std::optional<MediaLocalPaths>>> m_mediaPaths;
    // The latest look-ups of local media files made, oldest first, kept after their bubbles
    // leave the screen: a picture scrolled back to is placed at once. A write under a key reads
    // the look-ups that name it again.
    QList<std::pair<MediaPathsKey, std::shared_ptr<AsyncValue<std::optional<MediaLocalPaths>>>>>
        m_recentMediaPaths;
};

}  // namespace veltro
