// One new message applied to the chat list on screen: from the frame another account's device
// writes into its socket to the first painted frame that shows the chat as the top tile with the
// message as its preview, with 10,000 chats against the same with 1,000, in one run (flat: the
// cost of one update does not grow with the list). The real root screen in an offscreen window
// with the software renderer, over the real providers, SQLite store and synchronisation; the
// stand-in server runs on its own thread; the clock is wall time over every thread. Each message
// goes into the chat at the bottom of the list, which then moves to the top. A chat screen that
// draws no tiles (a stand-in) is timed to the first frame after the providers' chat list shows
// the change instead, and the run says so.

#include "chat_screen_window.h"
#include "chat_world.h"
#include "features/chats/providers/chat_list_model.h"
#include "features/chats/providers/qml_records.h"
#include "painted_frames.h"
#include "ratio_reporter.h"
#include "receiving_client.h"
#include "sample_stats.h"
#include "waiting.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace veltro::bench {

namespace {

constexpr int kFewChats = 1000;
constexpr int kManyChats = 10'000;
constexpr int kRounds = 41;
constexpr int kShowTimeoutMs = 30'000;
constexpr int kTilesTimeoutMs = 10'000;
constexpr int kSettleMs = 20;
constexpr QSize kWindowSize{1200, 800};

QString receiverOf(int chats) {
    return chats == kFewChats ? QStringLiteral("ann") : QStringLiteral("cat");
}

// Built by the first benchmark that needs it, ended before the application.
std::unique_ptr<ChatWorld>& theWorld() {
    static std::unique_ptr<ChatWorld> w;
    return w;
}

ChatWorld& world() {
    if (!theWorld()) {
        theWorld() = std::make_unique<ChatWorld>();
        for (const int chats : {kFewChats, kManyChats})
            theWorld()->addReceiver(receiverOf(chats), chats);
    }
    return *theWorld();
}

// Seconds of every round, by the number of chats.
std::map<int, std::vector<double>> roundSeconds;

void chatListUpdate(benchmark::State& state, int chats) {
    ChatWorld& w = world();
    ReceivingClient receiver(w.server(), receiverOf(chats),
                             w.storePath(QStringLiteral("receiver-%1").arg(chats)));
    ChatListModel& list = receiver.openChatList(chats);
    ChatScreenWindow screen(receiver, kWindowSize);
    const bool drawsTiles = screen.waitForTiles(kTilesTimeoutMs);
    std::printf("%d chats: %s\n", chats,
                drawsTiles ? "timed to the painted frame whose top tile shows the message"
                           : "the chat screen draws no tiles (a stand-in?): timed to the first "
                             "frame after the providers' chat list shows the message");
    runFor(200);
    int round = 0;
    std::vector<double>& seconds = roundSeconds[chats];
    for (auto _ : state) {
        const QString chatId = valueAt(list, list.rowCount() - 1, "chatId").toString();
        const QString text = QStringLiteral("probe %1").arg(++round);
        const auto topTileShows = [&] {
            const QList<QQuickItem*> tiles = screen.tilesOnScreen();
            return !tiles.isEmpty() && chatOfTile(tiles.first()).id() == chatId &&
                   showsText(tiles.first(), text);
        };
        const auto listShows = [&] {
            return valueAt(list, 0, "chatId").toString() == chatId &&
                   valueAt(list, 0, "lastMessageText").toString() == text;
        };
        QElapsedTimer wall;
        wall.start();
        w.frames().send(chatId, text);
        const bool shown = drawsTiles
                               ? waitForPaintedFrame(screen.window(), topTileShows, kShowTimeoutMs)
                               : waitForModel(list, listShows, kShowTimeoutMs) &&
                                     paintNextFrame(screen.window(), kShowTimeoutMs);
        seconds.push_back(double(wall.nsecsElapsed()) / 1e9);
        state.SetIterationTime(seconds.back());
        if (!shown) {
            state.SkipWithError("the chat list did not show the message");
            return;
        }
        runFor(kSettleMs);
    }
    state.counters["chats"] = chats;
    state.counters["median_ms"] = median(seconds) * 1e3;
}

}  // namespace

}  // namespace veltro::bench

int main(int argc, char** argv) {
    using namespace veltro::bench;
    // Frames follow each other as soon as there is work, not after the offscreen platform's
    // idle timer: the figures are the work done, not a timer shared by both.
    qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    for (const int chats : {kFewChats, kManyChats}) {
        benchmark::RegisterBenchmark(
            (chats == kFewChats ? "BM_ChatListUpdate1000Chats" : "BM_ChatListUpdate10000Chats"),
            [chats](benchmark::State& state) { chatListUpdate(state, chats); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(kRounds);
    }
    RatioReporter reporter;
    try {
        benchmark::RunSpecifiedBenchmarks(&reporter);
        theWorld().reset();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "chat list update bench: %s\n", error.what());
        return 1;
    }
    printRatio("new_message_to_painted_chat_list_10000_vs_1000_chats_median",
               median(roundSeconds[kManyChats]), median(roundSeconds[kFewChats]), "target <= 1.5");
    benchmark::Shutdown();
    return exitCode();
}
