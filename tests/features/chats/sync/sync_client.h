#pragma once
// One signed-in client against the in-process stand-in server: REST, socket, store and the
// synchronisation service, with every interval shrunk for tests.
#include "await_task.h"
#include "core/api/api_client.h"
#include "core/storage/in_memory_token_storage.h"
#include "core/ws/api_ws_client.h"
#include "core/ws/ws_client.h"
#include "features/chats/data/chats_api.h"
#include "features/chats/data/local/in_memory_store.h"
#include "features/chats/data/local/sqlite_store.h"
#include "features/chats/data/sync_service.h"
#include "features/media/media_api.h"
#include "features/media/upload_service.h"
#include "memory_unacked_reads.h"
#include "stand_in_server.h"

#include <chrono>
#include <functional>
#include <memory>

namespace veltro::test {

// Any store the service should run on; the SQLite store can be plugged in here later.
using StoreFactory = std::function<std::unique_ptr<LocalStore>()>;

inline StoreFactory inMemory() {
    return [] { return std::make_unique<InMemoryStore>(); };
}

// The persistent store on a fresh file at `path`: its operations complete on its worker, so
// the service's handlers really wait at every store call.
inline StoreFactory sqliteAt(const QString& path) {
    return
        [path] { return std::make_unique<SqliteStore>(AppDatabase(AppDatabase::openFile(path))); };
}

struct SyncClient {
    server::TestAccount account;
    std::shared_ptr<InMemoryTokenStorage> tokens = std::make_shared<InMemoryTokenStorage>();
    std::shared_ptr<ApiClient> api;
    std::unique_ptr<ChatsApi> chats;
    std::shared_ptr<MediaApi> media;
    std::unique_ptr<UploadService> uploads;
    std::shared_ptr<WsClient> ws;
    std::unique_ptr<LocalStore> store;
    std::shared_ptr<SyncService> sync;
    QUrl base;

    SyncClient(server::StandInServer& server, const QString& name,
               const StoreFactory& makeStore = inMemory()) {
        account = server.createAccount(name + QStringLiteral("@example.org"), name,
                                       QStringLiteral("secret-pass-1"), name.toUpper());
        awaitTask(tokens->writeTokens(account.accessToken, account.refreshToken));
        api = std::make_shared<ApiClient>(tokens, ApiClientSettings{server.origin()});
        chats = std::make_unique<ChatsApi>(api);
        media = std::make_shared<MediaApi>(api);
        uploads = std::make_unique<MediaUploadService>(media);
        base = server.origin();
        base.setPath(QStringLiteral("/api/v1"));
        store = makeStore();
        awaitTask(store->init());
    }

    // A test that failed half-way leaves the service running: it must not go on writing into
    // the store destroyed after it.
    ~SyncClient() {
        if (sync && !sync->isDisposed()) awaitTask(sync->dispose());
    }
    SyncClient(const SyncClient&) = delete;
    SyncClient& operator=(const SyncClient&) = delete;

    // Builds the service; `connect` also starts it (and with it the socket).
    void makeSync(bool withUploads = true, bool connect = true) {
        WsSettings settings;
        settings.initialBackoff = std::chrono::milliseconds(5);
        settings.maxBackoff = std::chrono::milliseconds(40);
        settings.sendMessageTimeout = std::chrono::milliseconds(3000);
        const QString token = account.accessToken;
        ws = std::make_shared<WsClient>(
            base, [token]() -> QCoro::Task<std::optional<QString>> { co_return token; }, settings);
        makeService(withUploads, connect);
    }

    // As the application builds it: the socket signs in with the REST client's stored tokens
    // and renews them through it. Started at once, without uploads.
    void makeSignedInSync(WsSettings settings, WsRandomSource random = {}) {
        ws = makeApiWsClient(api, settings, std::move(random));
        makeService(false, true);
    }

    // Every message of the chat on the server, oldest first.
    QList<Message> serverMessages(const QString& chatId) {
        QList<Message> all;
        qint64 after = 0;
        while (true) {
            const QList<Message> page = awaitTask(chats->messagesAfter(chatId, after));
            if (page.isEmpty()) break;
            all += page;
            after = page.last().seq;
        }
        return all;
    }

private:
    void makeService(bool withUploads, bool connect) {
        sync = std::make_shared<SyncService>(*chats, account.id, *store,
                                             std::make_shared<MemoryUnackedReads>(),
                                             withUploads ? uploads.get() : nullptr, *ws);
        if (connect) sync->start();
    }
};

}  // namespace veltro::test
