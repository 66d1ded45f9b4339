// The outbox against the stand-in server while its sockets keep being closed: every message
// written reaches the server exactly once, in the order written per chat, and every local copy
// ends confirmed.
#include "../../../core/common/await_task.h"
#include "core/api/api_client.h"
#include "core/storage/in_memory_token_storage.h"
#include "core/ws/ws_client.h"
#include "features/chats/data/chats_api.h"
#include "features/chats/data/local/in_memory_store.h"
#include "features/chats/data/sync_service.h"
#include "stand_in_server.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

using namespace veltro;
using veltro::test::awaitTask;

namespace {

class MemoryUnackedReads : public UnackedReadsStore {
public:
    UnackedReads stored;
    QCoro::Task<UnackedReads> load() override { co_return stored; }
    QCoro::Task<> save(UnackedReads reads) override {
        stored = reads;
        co_return;
    }
};

// Any store the service should run on; the SQLite store can be plugged in here later.
using StoreFactory = std::function<std::unique_ptr<LocalStore>()>;

// One account with its own tokens, store and connection. ws and sync stay null until startSync, so
// bob, who only has to be a group member, never connects. Members are destroyed in reverse order,
// which lets go of sync before the store, ws and chats it was built on.
struct Client {
    server::TestAccount account;
    std::shared_ptr<InMemoryTokenStorage> tokens = std::make_shared<InMemoryTokenStorage>();
    std::shared_ptr<ApiClient> api;
    std::unique_ptr<ChatsApi> chats;
    std::unique_ptr<WsClient> ws;
    std::unique_ptr<LocalStore> store;
    std::shared_ptr<SyncService> sync;
    QUrl base;

    Client(server::StandInServer& server, const QString& name, const StoreFactory& makeStore) {
        account = server.createAccount(name + QStringLiteral("@example.org"), name,
                                       QStringLiteral("secret-pass-1"), name.toUpper());
        awaitTask(tokens->writeTokens(account.accessToken, account.refreshToken));
        api = std::make_shared<ApiClient>(tokens, ApiClientSettings{server.origin()});
        chats = std::make_unique<ChatsApi>(api);
        base = server.origin();
        base.setPath(QStringLiteral("/api/v1"));
        store = makeStore();
        awaitTask(store->init());
    }

    void startSync() {
        WsSettings settings;
        // A short back-off, from 5 ms up to a cap of 40 ms, keeps thirty forced reconnections from
        // dominating the run time.
        settings.initialBackoff = std::chrono::milliseconds(5);
        settings.maxBackoff = std::chrono::milliseconds(40);
        settings.sendMessageTimeout = std::chrono::milliseconds(3000);
        // Copied out of account so that the callback owns its token; each call returns this same
        // one.
        const QString token = account.accessToken;
        ws = std::make_unique<WsClient>(
            base, [token]() -> QCoro::Task<std::optional<QString>> { co_return token; },
            settings);
        sync = std::make_shared<SyncService>(*chats, account.id, *store,
                                             std::make_shared<MemoryUnackedReads>(), nullptr, *ws);
        sync->start();
    }

    bool waitConnected(int ms = 5000) {
        if (ws->state() == WsState::connected) return true;
        // Each wait lasts at most 50 ms and the state is read again afterwards, so a change that
        // came before the spy was attached is still seen.
        QSignalSpy spy(ws.get(), &WsClient::states);
        QElapsedTimer t;
        t.start();
        while (ws->state() != WsState::connected && t.elapsed() < ms) spy.wait(50);
        return ws->state() == WsState::connected;
    }
};

// Each call of the factory makes a new store, so ann and bob share no local state.
StoreFactory inMemory() {
    return [] { return std::make_unique<InMemoryStore>(); };
}

}  // namespace

class TstSyncReconnectStress : public QObject {
    Q_OBJECT
private slots:
    void everyMessageOnceInOrderAcrossClosedSockets() {
        server::StandInServer server;
        QVERIFY(server.start());
        Client me(server, QStringLiteral("ann"), inMemory());
        Client peer(server, QStringLiteral("bob"), inMemory());
        QStringList chatIds;
        for (int i = 0; i < 5; ++i) {
            chatIds << awaitTask(me.chats->createGroup({peer.account.id},
                                                       QStringLiteral("Room %1").arg(i)))
                           .id;
        }
        me.startSync();
        QVERIFY(me.waitConnected());
        QSignalSpy chats(me.store.get(), &LocalStore::chatsChanged);
        // Waits for the five groups to arrive in the store, for at most 20 waits of 100 ms, about
        // 2 s.
        for (int i = 0; i < 20 && awaitTask(me.store->getChats()).size() < 5; ++i) chats.wait(100);

        const int total = 300;
        const int closes = 30;
        for (int i = 0; i < total; ++i) {
            awaitTask(me.sync->sendText(chatIds[i % 5], QStringLiteral("m%1").arg(i)));
            if (i % (total / closes) == total / closes - 1) server.faults().closeAllSockets();
            if (i % 7 == 0) QTest::qWait(1);  // let replies and reconnections interleave
        }

        // Everything confirmed locally, the outbox empty.
        QElapsedTimer t;
        t.start();
        bool done = false;
        // Each round needs a live connection, asks for a flush and then looks at both the outbox
        // and the messages: an empty outbox alone is not enough while an own message still has a
        // negative seq. Rounds are 20 ms apart, and no new one begins after 120 s.
        while (!done && t.elapsed() < 120000) {
            QVERIFY(me.waitConnected(10000));
            awaitTask(me.sync->flushOutbox());
            done = awaitTask(me.store->pendingOutbox()).isEmpty();
            for (const QString& id : chatIds) {
                for (const Message& m : awaitTask(me.store->getMessages(id))) {
                    if (m.senderId == me.account.id && m.seq < 0) done = false;
                }
            }
            if (!done) QTest::qWait(20);
        }
        QVERIFY2(done, "messages still pending");

        for (int c = 0; c < 5; ++c) {
            QStringList onServer;
            // Pages through the history by seq: each page starts after the last seq of the one
            // before, and an empty page ends the loop.
            qint64 after = 0;
            while (true) {
                const QList<Message> page = awaitTask(me.chats->messagesAfter(chatIds[c], after));
                if (page.isEmpty()) break;
                for (const Message& m : page) {
                    if (m.kind == MessageKind::text) onServer << m.text;
                }
                after = page.last().seq;
            }
            QStringList expected;
            // Index i went to chat i % 5, so chat 3 expects m3, m8 up to m298, 60 texts.
            for (int i = c; i < total; i += 5) expected << QStringLiteral("m%1").arg(i);
            QCOMPARE(onServer, expected);
            const QList<Message> local = awaitTask(me.store->getMessages(chatIds[c]));
            int confirmed = 0;
            for (const Message& m : local) {
                if (m.kind != MessageKind::text) continue;
                QVERIFY(m.seq > 0);
                QCOMPARE(m.status, MessageStatus::sent);
                ++confirmed;
            }
            QCOMPARE(confirmed, expected.size());
        }
        awaitTask(me.sync->dispose());
    }
};

QTEST_MAIN(TstSyncReconnectStress)
#include "tst_sync_reconnect_stress.moc"
