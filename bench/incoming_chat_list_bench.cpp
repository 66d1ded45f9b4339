// One incoming message, from the frame another account's device writes into its socket to the
// providers' chat list (the model the chat list screen shows) showing it: with 5,000 chats
// against the same with 10 chats, in one run, in paired rounds (one of each, taking turns to go
// first), the ratio the median of the pairs' ratios. The stand-in server runs on its own thread
// and keeps both accounts' chats, so its share is the same for both; the clock is wall time,
// over every thread. The message goes each time into the chat at the bottom of the list, which
// then moves to the top.

#include "await_task.h"
#include "features/chats/data/chats_api.h"
#include "features/chats/providers/chat_list_model.h"
#include "frame_sender.h"
#include "ram_folder.h"
#include "ratio_reporter.h"
#include "receiving_client.h"
#include "sample_stats.h"
#include "server_on_thread.h"
#include "waiting.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace veltro::bench {

namespace {

constexpr int kFewChats = 10;
constexpr int kManyChats = 5000;
constexpr int kRounds = 40;
constexpr int kShowTimeoutMs = 30'000;
constexpr int kSettleMs = 20;

// Two receivers on one server, one with few chats and one with many, each chat shared with the
// sender; the sender's socket stays open.
struct World {
    QTemporaryDir dir{ramFolderTemplate()};
    ServerOnThread server{dir.filePath(QStringLiteral("server.sqlite"))};
    server::TestAccount sender = server.createAccount(QStringLiteral("bob"));
    std::unique_ptr<FrameSender> frames;

    World() {
        createChats(QStringLiteral("ann"), kFewChats);
        createChats(QStringLiteral("cat"), kManyChats);
        frames = std::make_unique<FrameSender>(server, sender.accessToken);
    }

    static QString receiverOf(int chats) {
        return chats == kFewChats ? QStringLiteral("ann") : QStringLiteral("cat");
    }

    // The receiver's groups with the sender, created over REST as the receiver.
    void createChats(const QString& receiver, int chats) {
        server.createAccount(receiver);
        ReceivingClient client(server, receiver,
                               dir.filePath(receiver + QStringLiteral("-setup.sqlite")));
        for (int i = 0; i < chats; ++i) {
            test::awaitTask(
                client.chatsApi().createGroup({sender.id}, QStringLiteral("Room %1").arg(i)),
                test::kUnbounded);
        }
    }
};

// Built by the first benchmark that needs it, ended before the application.
std::unique_ptr<World>& theWorld() {
    static std::unique_ptr<World> w;
    return w;
}

World& world() {
    if (!theWorld()) theWorld() = std::make_unique<World>();
    return *theWorld();
}

// A receiver of one world with its chat list open.
struct Receiver {
    Receiver(World& w, int chats)
        : client(w.server, World::receiverOf(chats),
                 w.dir.filePath(QStringLiteral("receiver-%1.sqlite").arg(chats))),
          list(client.openChatList(chats)) {}

    ReceivingClient client;
    ChatListModel& list;
    int round = 0;
    std::vector<double> seconds;  // of every round
};

// One message into the chat at the bottom of the receiver's list until the list shows it at the
// top; false when it never did.
bool incomingRound(World& w, Receiver& r) {
    const QString chatId = valueAt(r.list, r.list.rowCount() - 1, "chatId").toString();
    const QString text = QStringLiteral("probe %1").arg(++r.round);
    QElapsedTimer wall;
    wall.start();
    w.frames->send(chatId, text);
    const bool shown = waitForModel(
        r.list,
        [&] {
            return valueAt(r.list, 0, "chatId").toString() == chatId &&
                   valueAt(r.list, 0, "lastMessageText").toString() == text;
        },
        kShowTimeoutMs);
    r.seconds.push_back(double(wall.nsecsElapsed()) / 1e9);
    runFor(kSettleMs);
    return shown;
}

std::vector<double> fewSeconds, manySeconds;

// Each iteration a pair of rounds; its time is the many chats' round.
void BM_ChatListIncoming5000And10Chats(benchmark::State& state) {
    World& w = world();
    Receiver few(w, kFewChats);
    Receiver many(w, kManyChats);
    runFor(200);
    for (auto _ : state) {
        if (!runPair(
                many.round, [&] { return incomingRound(w, many); },
                [&] { return incomingRound(w, few); })) {
            state.SkipWithError("the chat list did not show the message");
            return;
        }
        state.SetIterationTime(many.seconds.back());
    }
    fewSeconds = few.seconds;
    manySeconds = many.seconds;
    state.counters["few_median_ms"] = median(few.seconds) * 1e3;
    state.counters["many_median_ms"] = median(many.seconds) * 1e3;
}

}  // namespace

}  // namespace veltro::bench

int main(int argc, char** argv) {
    using namespace veltro::bench;
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("BM_ChatListIncoming5000And10Chats",
                                 &BM_ChatListIncoming5000And10Chats)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(kRounds);
    RatioReporter reporter;
    try {
        benchmark::RunSpecifiedBenchmarks(&reporter);
        theWorld().reset();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "incoming chat list bench: %s\n", error.what());
        return 1;
    }
    printPairedRatio("incoming_message_to_chat_list_5000_vs_10_chats_median", manySeconds,
                     fewSeconds, "target <= 1.5");
    benchmark::Shutdown();
    return exitCode();
}
