// A delta sync that brings 500 chats of 100 messages each from the stand-in server into the
// SQLite store, against parsing and inserting the same server answers directly. The server runs
// on its own thread; the client's CPU is that of every other thread of the process (the UI
// thread, the database worker, the decoding helpers), and its wall time what a user waits.
// Counters: wall and CPU microseconds per message for both, and their ratios.

#include "await_task.h"
#include "core/api/api_client.h"
#include "core/data/json_read.h"
#include "core/storage/in_memory_token_storage.h"
#include "core/ws/ws_client.h"
#include "features/chats/data/chats_api.h"
#include "features/chats/data/local/sqlite_database.h"
#include "features/chats/data/local/sqlite_store.h"
#include "features/chats/data/sync_service.h"
#include "stand_in_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <pthread.h>

#include <ctime>
#include <memory>
#include <stdexcept>

namespace veltro {

namespace {

constexpr int kChats = 500;
constexpr int kMessagesPerChat = 100;

template <class T>
T await(QCoro::Task<T> task) {
    return test::awaitTask(std::move(task), test::kUnbounded);
}

double cpuSeconds(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

class NoUnackedReads : public UnackedReadsStore {
public:
    QCoro::Task<UnackedReads> load() override { co_return UnackedReads{}; }
    QCoro::Task<> save(UnackedReads) override { co_return; }
};

// The server with its data, on a thread of its own; the client objects on the main thread.
struct World {
    QTemporaryDir dir;
    QThread serverThread;
    QObject* anchor = nullptr;  // lives on the server thread
    server::StandInServer* server = nullptr;
    server::TestAccount me;
    std::shared_ptr<InMemoryTokenStorage> tokens = std::make_shared<InMemoryTokenStorage>();
    std::shared_ptr<ApiClient> api;
    std::unique_ptr<ChatsApi> chats;
    std::unique_ptr<WsClient> ws;  // never started: the sync only uses REST here
    QStringList chatIds;
    QList<QByteArray> pages;  // the server's history answer of every chat, as sent
    int storeFiles = 0;

    clockid_t serverCpuClock{};

    // CPU time of every thread but the server's.
    double clientCpuSeconds() const {
        return cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuSeconds(serverCpuClock);
    }

    void onServerThread(const std::function<void()>& work) {
        QMetaObject::invokeMethod(anchor, work, Qt::BlockingQueuedConnection);
    }

    World() {
        serverThread.start();
        anchor = new QObject;
        anchor->moveToThread(&serverThread);
        const QString dbPath = dir.filePath(QStringLiteral("server.sqlite"));
        server::TestAccount peer;
        bool started = false;
        onServerThread([&] {
            server = new server::StandInServer;
            server::ServerOptions options;
            options.databasePath = dbPath;
            started = server->start(options);
            pthread_getcpuclockid(pthread_self(), &serverCpuClock);
            me = server->createAccount(QStringLiteral("ann@example.org"), QStringLiteral("ann"),
                                       QStringLiteral("secret-pass-1"), QStringLiteral("Ann"));
            peer = server->createAccount(QStringLiteral("bob@example.org"), QStringLiteral("bob"),
                                         QStringLiteral("secret-pass-1"), QStringLiteral("Bob"));
        });
        if (!started) throw std::runtime_error("the stand-in server did not start");
        await(tokens->writeTokens(me.accessToken, me.refreshToken));
        QUrl origin;
        onServerThread([&] { origin = server->origin(); });
        api = std::make_shared<ApiClient>(tokens, ApiClientSettings{origin});
        chats = std::make_unique<ChatsApi>(api);
        QUrl base = origin;
        base.setPath(QStringLiteral("/api/v1"));
        ws = std::make_unique<WsClient>(
            base, []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; });
        for (int i = 0; i < kChats; ++i) {
            chatIds << await(chats->createGroup({peer.id}, QStringLiteral("Room %1").arg(i))).id;
        }
        seedMessages(dbPath, peer.id.toLongLong());
        for (const QString& id : chatIds) {
            const HttpQuery query{{QStringLiteral("before_seq"), QString::number(1'000'000)},
                                  {QStringLiteral("limit"), QString::number(kMessagesPerChat)}};
            const QJsonValue reply = await(
                api->http().get(QStringLiteral("/chats/") + id + QStringLiteral("/messages"), query));
            pages << QJsonDocument(reply.toArray()).toJson(QJsonDocument::Compact);
        }
    }

    ~World() {
        onServerThread([&] {
            delete server;
            delete anchor;
        });
        serverThread.quit();
        serverThread.wait();
    }

    // Written straight into the server's database: 50,000 sends over the socket would only
    // measure the server.
    void seedMessages(const QString& path, qint64 peerId) {
        sqlite3* db = nullptr;
        if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK)
            throw std::runtime_error("cannot open the server database");
        sqlite3_busy_timeout(db, 5000);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO messages (chat_id, seq, sender_id, kind, content, plain_text,"
                           " created_at, updated_at) VALUES (?, (SELECT last_seq FROM chats WHERE id"
                           " = ?) + ?, ?, 'text', ?, ?, ?, ?)",
                           -1, &insert, nullptr);
        const qint64 start = QDateTime::currentMSecsSinceEpoch() - 3'600'000;
        for (int c = 0; c < kChats; ++c) {
            const qint64 chat = chatIds[c].toLongLong();
            for (int i = 1; i <= kMessagesPerChat; ++i) {
                const QByteArray text =
                    QStringLiteral("message %1 in room %2, a line of ordinary length").arg(i).arg(c).toUtf8();
                const QByteArray content = "{\"text\":\"" + text + "\"}";
                const qint64 at = start + c * kMessagesPerChat + i;
                sqlite3_bind_int64(insert, 1, chat);
                sqlite3_bind_int64(insert, 2, chat);
                sqlite3_bind_int64(insert, 3, i);
                sqlite3_bind_int64(insert, 4, peerId);
                sqlite3_bind_text(insert, 5, content.constData(), int(content.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(insert, 6, text.constData(), int(text.size()), SQLITE_TRANSIENT);
                sqlite3_bind_int64(insert, 7, at);
                sqlite3_bind_int64(insert, 8, at);
                if (sqlite3_step(insert) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
                sqlite3_reset(insert);
            }
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "UPDATE chats SET last_seq = last_seq + 100", nullptr, nullptr, nullptr);
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
        sqlite3_close(db);
    }

    std::unique_ptr<SqliteStore> freshStore() {
        const QString path = dir.filePath(QStringLiteral("client-%1.sqlite").arg(++storeFiles));
        auto store = std::make_unique<SqliteStore>(AppDatabase(AppDatabase::openFile(path)));
        await(store->init());
        return store;
    }
};

World& world() {
    static World w;
    return w;
}

// Parse every chat's answer and insert it, as the sync does, without the sync around it.
qint64 parseAndInsert(World& w, LocalStore& store) {
    qint64 count = 0;
    for (const QByteArray& page : w.pages) {
        const Json array = fromQJson(QJsonDocument::fromJson(page).array());
        QList<Message> messages;
        messages.reserve(qsizetype(array.size()));
        for (const Json& element : array) messages.append(Message::fromServer(element));
        count += messages.size();
        await(store.upsertMessages(messages));
    }
    return count;
}

void BM_DeltaSync500ChatsOf100(benchmark::State& state) {
    World& w = world();
    double syncCpu = 0, directCpu = 0, syncWall = 0, directWall = 0;
    qint64 syncMessages = 0, directMessages = 0;
    for (auto _ : state) {
        {
            auto store = w.freshStore();
            QElapsedTimer wall;
            wall.start();
            const double cpu = w.clientCpuSeconds();
            directMessages += parseAndInsert(w, *store);
            directCpu += w.clientCpuSeconds() - cpu;
            directWall += double(wall.nsecsElapsed()) / 1e9;
        }
        {
            auto store = w.freshStore();
            auto sync = std::make_shared<SyncService>(*w.chats, w.me.id, *store,
                                                      std::make_shared<NoUnackedReads>(), nullptr,
                                                      *w.ws);
            QElapsedTimer wall;
            wall.start();
            const double cpu = w.clientCpuSeconds();
            await(sync->deltaSync());
            syncCpu += w.clientCpuSeconds() - cpu;
            const double waited = double(wall.nsecsElapsed()) / 1e9;
            syncWall += waited;
            state.SetIterationTime(waited);
            qint64 stored = 0;
            for (const QString& id : w.chatIds) stored += await(store->getMessages(id)).size();
            if (stored < qint64(kChats) * kMessagesPerChat) {
                state.SkipWithError("the delta sync did not bring every message");
                return;
            }
            syncMessages += stored;
            await(sync->dispose());
        }
    }
    const auto perMessage = [](double seconds, qint64 messages) {
        return seconds * 1e6 / double(messages);
    };
    state.counters["sync_wall_us_per_msg"] = perMessage(syncWall, syncMessages);
    state.counters["direct_wall_us_per_msg"] = perMessage(directWall, directMessages);
    state.counters["sync_cpu_us_per_msg"] = perMessage(syncCpu, syncMessages);
    state.counters["direct_cpu_us_per_msg"] = perMessage(directCpu, directMessages);
    state.counters["ratio_wall_sync_vs_direct"] =
        perMessage(syncWall, syncMessages) / perMessage(directWall, directMessages);
    state.counters["ratio_cpu_sync_vs_direct"] =
        perMessage(syncCpu, syncMessages) / perMessage(directCpu, directMessages);
    state.counters["messages"] = double(syncMessages) / double(state.iterations());
}

BENCHMARK(BM_DeltaSync500ChatsOf100)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

}  // namespace veltro

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
