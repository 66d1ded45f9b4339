// A burst of 10,000 messages another account's device sends into one chat, received through the
// whole path (socket, synchronisation, store, the providers' chat list) until the chat list
// shows all of them unread:
// - the resident memory of the process once the burst has been taken in, against what it was
//   before (after a warm-up of a few messages, so caches the first message fills count as
//   before);
// - the wall time per message of the burst, against inserting each of the same messages into a
//   store of its own directly, one at a time.
// The stand-in server (part of this process: its memory is counted too) runs on its own thread;
// the sender writes its frames there, a bounded number unacknowledged at a time.

#include "await_task.h"
#include "features/chats/data/chats_api.h"
#include "features/chats/data/local/local_store.h"
#include "features/chats/data/local/sqlite_database.h"
#include "features/chats/data/local/sqlite_store.h"
#include "features/chats/providers/chat_list_model.h"
#include "frame_sender.h"
#include "ram_folder.h"
#include "ratio_reporter.h"
#include "receiving_client.h"
#include "server_on_thread.h"
#include "waiting.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

namespace veltro::bench {

namespace {

constexpr int kBurst = 10'000;
constexpr int kWarmUp = 100;
constexpr int kInFlight = 1000;
constexpr int kReceiveTimeoutMs = 600'000;
constexpr int kSettleMs = 500;
constexpr double kMegabyte = 1024.0 * 1024.0;

struct Figures {
    double rssBefore = 0, rssAfter = 0;
    double receiveSecondsPerMessage = 0, insertSecondsPerMessage = 0;
    double acknowledgedSeconds = 0;  // when the server had taken every message of the burst
};
Figures figures;
QList<Message> burstAsStored;  // the burst's messages as the receiver's store holds them

// The receiver in a group with the sender, with the chat list open and synchronised.
struct World {
    QTemporaryDir dir{ramFolderTemplate()};
    ServerOnThread server{dir.filePath(QStringLiteral("server.sqlite"))};
    server::TestAccount sender = server.createAccount(QStringLiteral("bob"));
    server::TestAccount me = server.createAccount(QStringLiteral("ann"));
    std::unique_ptr<ReceivingClient> receiver;
    std::unique_ptr<FrameSender> frames;
    ChatListModel* list = nullptr;
    QString chatId;

    World() {
        receiver = std::make_unique<ReceivingClient>(server, QStringLiteral("ann"),
                                                     dir.filePath(QStringLiteral("ann.sqlite")));
        chatId =
            test::awaitTask(receiver->chatsApi().createGroup({sender.id}, QStringLiteral("Room")),
                            test::kUnbounded)
                .id;
        list = &receiver->openChatList(1);
        frames = std::make_unique<FrameSender>(server, sender.accessToken);
    }

    // CPU time of every thread but the server's (the sender writes there too).
    double clientCpuSeconds() const {
        return cpuSecondsOf(CLOCK_PROCESS_CPUTIME_ID) - server.cpuSeconds();
    }

    qint64 unread() const { return valueAt(*list, 0, "unreadCount").toLongLong(); }

    // Sends `count` messages and waits until the chat list shows them all; false after the
    // time-out.
    bool receive(const QString& prefix, int count, double* acknowledgedSeconds = nullptr) {
        const qint64 expected = unread() + count;
        const QString last = prefix + QString::number(count - 1);
        QElapsedTimer wall;
        wall.start();
        frames->sendMany(chatId, prefix, count, kInFlight);
        if (acknowledgedSeconds) *acknowledgedSeconds = double(wall.nsecsElapsed()) / 1e9;
        return waitForModel(
            *list,
            [&] {
                return unread() == expected &&
                       valueAt(*list, 0, "lastMessageText").toString() == last;
            },
            kReceiveTimeoutMs);
    }
};

void BM_IncomingBurst10000(benchmark::State& state) {
    World w;
    if (!w.receive(QStringLiteral("warm-up "), kWarmUp)) {
        state.SkipWithError("the warm-up did not arrive");
        return;
    }
    runFor(kSettleMs);
    for (auto _ : state) {
        figures.rssBefore = double(residentBytes());
        const double cpuBefore = w.clientCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        if (!w.receive(QStringLiteral("burst "), kBurst, &figures.acknowledgedSeconds)) {
            state.SkipWithError("the burst did not arrive");
            return;
        }
        const double seconds = double(wall.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        figures.receiveSecondsPerMessage = seconds / kBurst;
        state.counters["client_cpu_us_per_message"] =
            (w.clientCpuSeconds() - cpuBefore) / kBurst * 1e6;
        runFor(kSettleMs);  // objects released with deleteLater go now
        figures.rssAfter = double(residentBytes());
    }
    for (const Message& message :
         test::awaitTask(w.receiver->store().getMessages(w.chatId), test::kUnbounded)) {
        if (message.text.startsWith(QLatin1String("burst "))) burstAsStored << message;
    }
    state.counters["rss_before_mb"] = figures.rssBefore / kMegabyte;
    state.counters["rss_after_mb"] = figures.rssAfter / kMegabyte;
    state.counters["us_per_message"] = figures.receiveSecondsPerMessage * 1e6;
    // When the server had taken the last message: near the burst's whole time, the burst waited
    // for the server rather than the client.
    state.counters["server_took_all_ms"] = figures.acknowledgedSeconds * 1e3;
}

// The burst's messages as the receiver stored them, each inserted on its own into a fresh store
// in the same kind of folder.
void BM_DirectInsert10000(benchmark::State& state) {
    const QList<Message> messages = burstAsStored;
    if (messages.size() != kBurst) {
        state.SkipWithError("needs the messages of BM_IncomingBurst10000, run before it");
        return;
    }
    QTemporaryDir dir{ramFolderTemplate()};
    SqliteStore store(
        AppDatabase(AppDatabase::openFile(dir.filePath(QStringLiteral("direct.sqlite")))));
    test::awaitTask(store.init(), test::kUnbounded);
    for (auto _ : state) {
        QElapsedTimer wall;
        wall.start();
        for (const Message& message : messages)
            test::awaitTask(store.upsertMessage(message), test::kUnbounded);
        const double seconds = double(wall.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        figures.insertSecondsPerMessage = seconds / double(messages.size());
    }
    state.counters["us_per_message"] = figures.insertSecondsPerMessage * 1e6;
    state.counters["messages"] = double(messages.size());
}

// One round each: the burst is its own measurement, and the memory figure needs a process that
// did nothing before it.
BENCHMARK(BM_IncomingBurst10000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_DirectInsert10000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

}  // namespace veltro::bench

int main(int argc, char** argv) {
    using namespace veltro::bench;
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    try {
        benchmark::RunSpecifiedBenchmarks(&reporter);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "incoming burst bench: %s\n", error.what());
        return 1;
    }
    printRatio("burst_of_10000_resident_memory_after_vs_before", figures.rssAfter,
               figures.rssBefore, "target <= 1.3");
    printRatio("receive_path_per_message_vs_direct_store_insert", figures.receiveSecondsPerMessage,
               figures.insertSecondsPerMessage, "target <= 2");
    benchmark::Shutdown();
    return exitCode();
}
