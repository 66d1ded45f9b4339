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
#include "ratio_reporter.h"
#include "server_on_thread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>

namespace veltro {

namespace {

constexpr int kChats = 500;
constexpr int kMessagesPerChat = 100;

template <class T>
T await(QCoro::Task<T> task) {
    return test::awaitTask(std::move(task), test::kUnbounded);
}

class NoUnackedReads : public UnackedReadsStore {
public:
    QCoro::Task<UnackedReads> load() override { co_return UnackedReads{}; }
    QCoro::Task<> save(UnackedReads) override { co_return; }
};

// The server with its data, on a thread of its own; the client objects on the main thread.
struct World {
    QTemporaryDir dir;
    bench::ServerOnThread server{dir.filePath(QStringLiteral("server.sqlite"))};
    server::TestAccount me = server.createAccount(QStringLiteral("ann"));
    std::shared_ptr<InMemoryTokenStorage> tokens = std::make_shared<InMemoryTokenStorage>();
    std::shared_ptr<ApiClient> api;
    std::unique_ptr<ChatsApi> chats;
    std::unique_ptr<WsClient> ws;  // never started: the sync only uses REST here
    QStringList chatIds;
    QList<QByteArray> pages;  // the server's history answer of every chat, as sent
    int storeFiles = 0;

    // CPU time of every thread but the server's.
    double clientCpuSeconds() const {
        return bench::cpuSecondsOf(CLOCK_PROCESS_CPUTIME_ID) - server.cpuSeconds();
    }

    World() {
        const server::TestAccount peer = server.createAccount(QStringLiteral("bob"));
        await(tokens->writeTokens(me.accessToken, me.refreshToken));
        api = std::make_shared<ApiClient>(tokens, ApiClientSettings{server.origin()});
        chats = std::make_unique<ChatsApi>(api);
        QUrl base = server.origin();
        base.setPath(QStringLiteral("/api/v1"));
        ws = std::make_unique<WsClient>(
            base, []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; });
        for (int i = 0; i < kChats; ++i) {
            chatIds << await(chats->createGroup({peer.id}, QStringLiteral("Room %1").arg(i))).id;
        }
        // Written straight into the server's database: 50,000 sends over the socket would only
        // measure the server.
        bench::seedServerMessages(server.databasePath(), chatIds, kMessagesPerChat, peer.id);
        for (const QString& id : chatIds) {
            const HttpQuery query{{QStringLiteral("before_seq"), QString::number(1'000'000)},
                                  {QStringLiteral("limit"), QString::number(kMessagesPerChat)}};
            const QJsonValue reply = await(api->http().get(
                QStringLiteral("/chats/") + id + QStringLiteral("/messages"), query));
            pages << QJsonDocument(reply.toArray()).toJson(QJsonDocument::Compact);
        }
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

// Per message, for the RATIO lines: the sync's and the direct parse-and-insert's.
struct Figures {
    double syncWall = 0, directWall = 0, syncCpu = 0, directCpu = 0;
} figures;

void BM_DeltaSync500ChatsOf100(benchmark::State& state) {
    World& w = world();
    double syncCpu = 0, directCpu = 0, syncWall = 0, directWall = 0, serverCpu = 0;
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
            auto sync = std::make_shared<SyncService>(
                *w.chats, w.me.id, *store, std::make_shared<NoUnackedReads>(), nullptr, *w.ws);
            QElapsedTimer wall;
            wall.start();
            const double cpu = w.clientCpuSeconds();
            const double served = w.server.cpuSeconds();
            await(sync->deltaSync());
            syncCpu += w.clientCpuSeconds() - cpu;
            serverCpu += w.server.cpuSeconds() - served;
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
    figures = {perMessage(syncWall, syncMessages), perMessage(directWall, directMessages),
               perMessage(syncCpu, syncMessages), perMessage(directCpu, directMessages)};
    state.counters["sync_wall_us_per_msg"] = perMessage(syncWall, syncMessages);
    state.counters["direct_wall_us_per_msg"] = perMessage(directWall, directMessages);
    state.counters["sync_cpu_us_per_msg"] = perMessage(syncCpu, syncMessages);
    state.counters["direct_cpu_us_per_msg"] = perMessage(directCpu, directMessages);
    // The stand-in server's own thread, for what the sync waits on.
    state.counters["server_cpu_us_per_msg"] = perMessage(serverCpu, syncMessages);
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
    veltro::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    veltro::bench::printRatio("delta_sync_wall_per_message_vs_parse_and_insert",
                              veltro::figures.syncWall, veltro::figures.directWall,
                              "wall time, every thread");
    veltro::bench::printRatio("delta_sync_cpu_per_message_vs_parse_and_insert",
                              veltro::figures.syncCpu, veltro::figures.directCpu,
                              "CPU of every client thread");
    benchmark::Shutdown();
    return veltro::bench::exitCode();
}
