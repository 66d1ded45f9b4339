// Opening a chat: from the tap on its tile (the route "/chats/<id>" pushed as the chat list does)
// until the first painted frame that shows the chat's bubbles with its newest message, for a
// chat of 10,000 stored messages against one of 100, in one run, the two openings taking turns.
// The chat screen reads only a window of the newest messages, so the stored history must not
// show in the time. The real root screen in an offscreen window with the software renderer,
// over the real providers and SQLite store, synchronised with the stand-in server on its own
// thread; both chats are read to their end, as after an earlier session. Between openings the
// screen goes back to the chat list and the client settles.

#include "chat_screen_window.h"
#include "conversation_world.h"
#include "painted_frames.h"
#include "ratio_reporter.h"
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

constexpr int kLongHistory = 10'000;
constexpr int kShortHistory = 100;
constexpr int kOpenings = 20;
constexpr int kTilesTimeoutMs = 10'000;
constexpr int kOpenTimeoutMs = 30'000;
constexpr int kSettleMs = 300;
constexpr QSize kWindowSize{420, 800};

struct StoredChat {
    QString id;
    QString title;
    QString newestText;
};

struct World {
    ConversationWorld conversation;
    std::map<int, StoredChat> chats;  // by the messages they hold
    std::unique_ptr<ChatScreenWindow> screen;

    World() {
        for (const int count : {kLongHistory, kShortHistory}) {
            const QString title = QStringLiteral("History of %1").arg(count);
            // The seeded texts: "message <i> in room 0, a line of ordinary length".
            chats[count] = {conversation.addChat(title, count), title,
                            QStringLiteral("message %1 in room 0,").arg(count)};
        }
        screen = std::make_unique<ChatScreenWindow>(conversation.openReader(), kWindowSize);
        if (!screen->waitForTiles(kTilesTimeoutMs))
            throw std::runtime_error("no chat tiles painted");
    }
    ~World() { screen.reset(); }
};

std::unique_ptr<World>& theWorld() {
    static std::unique_ptr<World> w;
    return w;
}

std::vector<double>& secondsOf(int messages) {
    static std::map<int, std::vector<double>> seconds;
    return seconds[messages];
}

// One opening from the chat list: the wall time until a painted frame shows the newest bubble.
double openOnce(World& world, const StoredChat& chat) {
    QQuickWindow& window = world.screen->window();
    showChatListOn(*world.screen);
    window.update();
    if (!waitForPaintedFrame(
            window, [&] { return bubblesOnScreen(window).isEmpty(); }, kOpenTimeoutMs))
        throw std::runtime_error("the chat screen did not close");
    runFor(kSettleMs);

    QElapsedTimer clock;
    clock.start();
    openChatOn(*world.screen, chat.id, chat.title);
    if (!waitForPaintedFrame(
            window, [&] { return showsBubbleWith(window, chat.newestText); }, kOpenTimeoutMs))
        throw std::runtime_error("the chat's newest message never showed");
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    runFor(kSettleMs);
    return seconds;
}

void openChats(benchmark::State& state) {
    World& world = *theWorld();
    for (const auto& [count, chat] : world.chats) openOnce(world, chat);  // warm both
    for (auto _ : state) {
        double total = 0;
        for (int i = 0; i < kOpenings; ++i) {
            for (const auto& [count, chat] : world.chats) {
                const double seconds = openOnce(world, chat);
                secondsOf(count).push_back(seconds);
                total += seconds;
            }
        }
        state.SetIterationTime(total / double(kOpenings * world.chats.size()));
    }
    for (const auto& [count, chat] : world.chats)
        state.counters["median_ms_" + std::to_string(count)] = median(secondsOf(count)) * 1e3;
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
    benchmark::RegisterBenchmark("BM_OpenChat10000And100Messages", &openChats)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1);
    RatioReporter reporter;
    try {
        theWorld() = std::make_unique<World>();
        benchmark::RunSpecifiedBenchmarks(&reporter);
        theWorld().reset();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "chat open bench: %s\n", error.what());
        return 1;
    }
    const std::vector<double>& longer = secondsOf(kLongHistory);
    const std::vector<double>& shorter = secondsOf(kShortHistory);
    if (!longer.empty() && !shorter.empty()) {
        printRatio("open_chat_first_frame_10000_vs_100_messages_median", median(longer),
                   median(shorter), "target <= 2.0");
        printRatio("open_chat_first_frame_10000_vs_100_messages_p90", percentile(longer, 0.9),
                   percentile(shorter, 0.9), "target <= 2.0");
    }
    benchmark::Shutdown();
    return exitCode();
}
