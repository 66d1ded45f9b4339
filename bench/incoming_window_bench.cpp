// One incoming message, from the frame another account's device writes into its socket to an
// open message window of the providers (the model the conversation screen shows) showing it as
// its newest row: a window of 10,000 rows against one of 100, in one run, in paired rounds (one
// of each, taking turns to go first), the ratio the median of the pairs' ratios. The two windows
// are over two chats of 10,000 messages each, both open throughout, with the chat list, as on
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
#include "sample_stats.h"
#include "server_on_thread.h"
#include "waiting.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace veltro::bench {

namespace {

constexpr int kChatLength = 10'000;
constexpr int kSmallWindow = 100;
constexpr int kLargeWindow = 10'000;
constexpr int kRounds = 40;
constexpr int kLoadTimeoutMs = 120'000;
constexpr int kShowTimeoutMs = 30'000;
constexpr int kSettleMs = 20;

// The receiver's two groups with the sender, each holding kChatLength messages, on the server
// and, as an earlier session would have left them, in the receiver's store.
struct World {
    QTemporaryDir dir{ramFolderTemplate()};
    ServerOnThread server{dir.filePath(QStringLiteral("server.sqlite"))};
    server::TestAccount sender = server.createAccount(QStringLiteral("bob"));
    server::TestAccount me = server.createAccount(QStringLiteral("ann"));
    std::unique_ptr<ReceivingClient> receiver;
    std::unique_ptr<FrameSender> frames;
    QString smallChatId, largeChatId;  // where the small and the large window look

    World() {
        receiver = std::make_unique<ReceivingClient>(server, QStringLiteral("ann"),
                                                     dir.filePath(QStringLiteral("ann.sqlite")));
        smallChatId = createChat(QStringLiteral("Room"));
        largeChatId = createChat(QStringLiteral("Hall"));
        seedServerMessages(server.databasePath(), {smallChatId, largeChatId}, kChatLength,
                           sender.id);
        for (const QString& chatId : {smallChatId, largeChatId}) storeHistory(chatId);
        receiver->openChatList(2);
        frames = std::make_unique<FrameSender>(server, sender.accessToken);
    }

    QString createChat(const QString& title) {
        return test::awaitTask(receiver->chatsApi().createGroup({sender.id}, title),
                               test::kUnbounded)
            .id;
    }

    void storeHistory(const QString& chatId) {
        qint64 after = 0;
        while (true) {
            const QList<Message> page = test::awaitTask(
                receiver->chatsApi().messagesAfter(chatId, after), test::kUnbounded);
            if (page.isEmpty()) break;
            test::awaitTask(receiver->store().upsertMessages(page), test::kUnbounded);
            after = page.last().seq;
        }
        if (after < kChatLength) throw std::runtime_error("the chat's history did not arrive");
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

// An open window of `rows` rows over a chat.
struct Window {
    Window(World& w, QString chat, int rows)
        : chatId(std::move(chat)), model(w.receiver->providers().chatMessages(chatId, rows)) {}

    QString chatId;
    std::shared_ptr<MessageListModel> model;
    int round = 0;
    std::vector<double> seconds;  // of every round
};

// One message into the window's chat until the window shows it as its newest row; false when
// it never did.
bool incomingRound(World& w, Window& window) {
    MessageListModel& model = *window.model;
    const QString text = QStringLiteral("probe %1 in %2").arg(++window.round).arg(window.chatId);
    QElapsedTimer wall;
    wall.start();
    w.frames->send(window.chatId, text);
    const bool shown = waitForModel(
        model, [&] { return valueAt(model, model.rowCount() - 1, "text").toString() == text; },
        kShowTimeoutMs);
    window.seconds.push_back(double(wall.nsecsElapsed()) / 1e9);
    runFor(kSettleMs);
    return shown;
}

std::vector<double> smallSeconds, largeSeconds;

// Each iteration a pair of rounds; its time is the large window's round.
void BM_WindowIncoming10000And100Rows(benchmark::State& state) {
    World& w = world();
    Window small(w, w.smallChatId, kSmallWindow);
    Window large(w, w.largeChatId, kLargeWindow);
    if (!waitUntil(
            [&] {
                return small.model->rowCount() == kSmallWindow &&
                       large.model->rowCount() == kLargeWindow;
            },
            kLoadTimeoutMs)) {
        state.SkipWithError("the windows did not fill");
        return;
    }
    runFor(200);
    for (auto _ : state) {
        if (!runPair(
                large.round, [&] { return incomingRound(w, large); },
                [&] { return incomingRound(w, small); })) {
            state.SkipWithError("a window did not show the message");
            return;
        }
        state.SetIterationTime(large.seconds.back());
    }
    smallSeconds = small.seconds;
    largeSeconds = large.seconds;
    state.counters["small_median_ms"] = median(small.seconds) * 1e3;
    state.counters["large_median_ms"] = median(large.seconds) * 1e3;
    state.counters["large_rows"] = large.model->rowCount();
}

}  // namespace

}  // namespace veltro::bench

int main(int argc, char** argv) {
    using namespace veltro::bench;
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("BM_WindowIncoming10000And100Rows",
                                 &BM_WindowIncoming10000And100Rows)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(kRounds);
    RatioReporter reporter;
    try {
        benchmark::RunSpecifiedBenchmarks(&reporter);
        theWorld().reset();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "incoming window bench: %s\n", error.what());
        return 1;
    }
    printPairedRatio("incoming_message_to_window_10000_vs_100_rows_median", largeSeconds,
                     smallSeconds, "target <= 1.5");
    benchmark::Shutdown();
    return exitCode();
}
