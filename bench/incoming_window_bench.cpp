// One incoming message, from the frame another account's device writes into its socket to an
// open message window of the providers (the model the conversation screen shows) showing it as
// its newest row: a window of 10,000 rows against one of 100, in one run, over the same chat of
// 10,000 messages. Only one window is open at a time; the chat list is open throughout, as on
// the chat screen. Wall time over every thread; the stand-in server runs on its own thread.

#include "await_task.h"
#include "features/chats/data/chats_api.h"
#include "features/chats/data/local/local_store.h"
#include "features/chats/providers/chat_list_model.h"
#include "features/chats/providers/chats_providers.h"
#include "features/chats/providers/message_list_model.h"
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

constexpr int kChatLength = 10'000;
constexpr int kSmallWindow = 100;
constexpr int kLargeWindow = 10'000;
constexpr int kRounds = 40;
constexpr int kLoadTimeoutMs = 120'000;
constexpr int kShowTimeoutMs = 30'000;
constexpr int kSettleMs = 20;

// The receiver's group with the sender holding kChatLength messages, on the server and, as an
// earlier session would have left them, in the receiver's store.
struct World {
    QTemporaryDir dir{ramFolderTemplate()};
    ServerOnThread server{dir.filePath(QStringLiteral("server.sqlite"))};
    server::TestAccount sender = server.createAccount(QStringLiteral("bob"));
    server::TestAccount me = server.createAccount(QStringLiteral("ann"));
    std::unique_ptr<ReceivingClient> receiver;
    std::unique_ptr<FrameSender> frames;
    QString chatId;

    World() {
        receiver = std::make_unique<ReceivingClient>(server, QStringLiteral("ann"),
                                                     dir.filePath(QStringLiteral("ann.sqlite")));
        chatId = test::awaitTask(receiver->chatsApi().createGroup({sender.id}, QStringLiteral("Room")),
                                 test::kUnbounded)
                     .id;
        seedServerMessages(server.databasePath(), {chatId}, kChatLength, sender.id);
        qint64 after = 0;
        while (true) {
            const QList<Message> page =
                test::awaitTask(receiver->chatsApi().messagesAfter(chatId, after), test::kUnbounded);
            if (page.isEmpty()) break;
            test::awaitTask(receiver->store().upsertMessages(page), test::kUnbounded);
            after = page.last().seq;
        }
        if (after < kChatLength) throw std::runtime_error("the chat's history did not arrive");
        receiver->openChatList(1);
        frames = std::make_unique<FrameSender>(server, sender.accessToken);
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

void windowIncoming(benchmark::State& state, int rows) {
    World& w = world();
    std::shared_ptr<MessageListModel> window = w.receiver->providers().chatMessages(w.chatId, rows);
    if (!waitUntil([&] { return window->rowCount() == rows; }, kLoadTimeoutMs)) {
        state.SkipWithError("the window did not fill");
        return;
    }
    runFor(200);
    int round = 0;
    for (auto _ : state) {
        const QString text = QStringLiteral("probe %1 of %2").arg(++round).arg(rows);
        QElapsedTimer wall;
        wall.start();
        w.frames->send(w.chatId, text);
        const bool shown = waitForModel(
            *window,
            [&] { return valueAt(*window, window->rowCount() - 1, "text").toString() == text; },
            kShowTimeoutMs);
        state.SetIterationTime(double(wall.nsecsElapsed()) / 1e9);
        if (!shown) {
            state.SkipWithError("the window did not show the message");
            return;
        }
        runFor(kSettleMs);
    }
    state.counters["rows"] = window->rowCount();
}

}  // namespace

}  // namespace veltro::bench

int main(int argc, char** argv) {
    using namespace veltro::bench;
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    for (const int rows : {kSmallWindow, kLargeWindow}) {
        benchmark::RegisterBenchmark(
            (rows == kSmallWindow ? "BM_WindowIncoming100Rows" : "BM_WindowIncoming10000Rows"),
            [rows](benchmark::State& state) { windowIncoming(state, rows); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(kRounds);
    }
    RatioReporter reporter;
    try {
        benchmark::RunSpecifiedBenchmarks(&reporter);
        theWorld().reset();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "incoming window bench: %s\n", error.what());
        return 1;
    }
    reporter.printRatio("incoming_message_to_window_10000_vs_100_rows",
                        "BM_WindowIncoming10000Rows", "BM_WindowIncoming100Rows",
                        "target <= 1.5");
    benchmark::Shutdown();
    return 0;
}
