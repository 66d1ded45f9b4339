// One incoming message, from the frame another account's device writes into its socket to the
// providers' chat list (the model the chat list screen shows) showing it: with 5,000 chats
// against the same with 10 chats, in one run. The stand-in server runs on its own thread and
// keeps both accounts' chats, so its share is the same for both; the clock is wall time, over
// every thread. The message goes each time into the chat at the bottom of the list, which then
// moves to the top.

#include "await_task.h"
#include "features/chats/data/chats_api.h"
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
            test::awaitTask(client.chatsApi().createGroup({sender.id}, QStringLiteral("Room %1").arg(i)),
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

void chatListIncoming(benchmark::State& state, int chats) {
    World& w = world();
    ReceivingClient receiver(w.server, World::receiverOf(chats),
                             w.dir.filePath(QStringLiteral("receiver-%1.sqlite").arg(chats)));
    ChatListModel& list = receiver.openChatList(chats);
    runFor(200);
    int round = 0;
    for (auto _ : state) {
        const QString chatId = valueAt(list, list.rowCount() - 1, "chatId").toString();
        const QString text = QStringLiteral("probe %1").arg(++round);
        QElapsedTimer wall;
        wall.start();
        w.frames->send(chatId, text);
        const bool shown = waitForModel(
            list,
            [&] {
                return valueAt(list, 0, "chatId").toString() == chatId &&
                       valueAt(list, 0, "lastMessageText").toString() == text;
            },
            kShowTimeoutMs);
        state.SetIterationTime(double(wall.nsecsElapsed()) / 1e9);
        if (!shown) {
            state.SkipWithError("the chat list did not show the message");
            return;
        }
        runFor(kSettleMs);
    }
    state.counters["chats"] = chats;
}

}  // namespace

}  // namespace veltro::bench

int main(int argc, char** argv) {
    using namespace veltro::bench;
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    for (const int chats : {kFewChats, kManyChats}) {
        benchmark::RegisterBenchmark(
            (chats == kFewChats ? "BM_ChatListIncoming10Chats" : "BM_ChatListIncoming5000Chats"),
            [chats](benchmark::State& state) { chatListIncoming(state, chats); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(kRounds);
    }
    RatioReporter reporter;
    try {
        benchmark::RunSpecifiedBenchmarks(&reporter);
        theWorld().reset();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "incoming chat list bench: %s\n", error.what());
        return 1;
    }
    reporter.printRatio("incoming_message_to_chat_list_5000_vs_10_chats",
                        "BM_ChatListIncoming5000Chats", "BM_ChatListIncoming10Chats",
                        "target <= 1.5");
    benchmark::Shutdown();
    return 0;
}
