// Scrolling the chat list of 5,000 chats: the wall time between painted frames (frameSwapped)
// while the list moves kStep pixels each frame, its median and 99th percentile, against a bare
// ListView of 5,000 one-line rows (bare_list_window.h) in the same window size scrolled the same
// way, in one run. Each list is first scrolled once over the same distance, untimed, so that both
// start warm. The real root screen in an offscreen window with the software renderer, over the
// real providers and SQLite store. A chat screen that holds no list of every chat (a stand-in)
// has nothing to scroll: the run says so and prints the baseline alone. Each list is timed only
// once the store is idle (ReceivingClient::waitUntilStoreIdle), the same wait for both.

#include "bare_list_window.h"
#include "chat_screen_window.h"
#include "chat_world.h"
#include "features/chats/providers/chat_list_model.h"
#include "painted_frames.h"
#include "ratio_reporter.h"
#include "receiving_client.h"
#include "sample_stats.h"
#include "waiting.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace veltro::bench {

namespace {

constexpr int kChats = 5000;
constexpr int kFrames = 1000;
constexpr double kStep = 24;  // pixels per frame: a third of a tile
constexpr int kRowHeight = 72;
constexpr int kTilesTimeoutMs = 10'000;
constexpr int kScrollTimeoutMs = 120'000;
constexpr int kStoreQuietMs = 1000;
constexpr int kStoreIdleTimeoutMs = 300'000;
constexpr QSize kWindowSize{420, 800};

std::vector<double>& secondsOf(const char* name) {
    static std::map<std::string, std::vector<double>> seconds;
    return seconds[name];
}

// Moves `list` kStep pixels down after every painted frame, from its top, for kFrames frames,
// and gives the seconds between each frame and the one before.
std::vector<double> scrollFrames(QQuickWindow& window, QQuickItem& list) {
    const double top = list.property("originY").toDouble();
    list.setProperty("contentY", top);
    if (!paintNextFrame(window, kScrollTimeoutMs)) throw std::runtime_error("no frame at the top");
    std::vector<double> seconds;
    seconds.reserve(kFrames);
    QEventLoop loop;
    QElapsedTimer clock;
    qint64 last = 0;
    int frame = 0;
    const auto connection = QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, [&] {
        const qint64 now = clock.nsecsElapsed();
        seconds.push_back(double(now - last) / 1e9);
        last = now;
        if (++frame == kFrames) {
            loop.quit();
            return;
        }
        list.setProperty("contentY", top + kStep * (frame + 1));
    });
    QTimer::singleShot(kScrollTimeoutMs, &loop, &QEventLoop::quit);
    clock.start();
    list.setProperty("contentY", top + kStep);
    loop.exec();
    QObject::disconnect(connection);
    if (frame < kFrames) throw std::runtime_error("the list stopped painting while it scrolled");
    if (list.property("contentY").toDouble() < top + kStep * kFrames - 1)
        throw std::runtime_error("the list did not move as far as it was scrolled");
    return seconds;
}

// Both lists scroll over an idle store: the synchronisation that filled it has ended, and so
// has whatever followed it.
void waitForIdleStore(ReceivingClient& client) {
    if (!client.waitUntilStoreIdle(kStoreQuietMs, kStoreIdleTimeoutMs))
        throw std::runtime_error("the store never became idle");
}

void timeScrolling(benchmark::State& state, QQuickWindow& window, QQuickItem& list,
                   ReceivingClient& client, std::vector<double>& seconds) {
    scrollFrames(window, list);  // warms both lists the same way
    for (auto _ : state) {
        waitForIdleStore(client);
        seconds = scrollFrames(window, list);
        double total = 0;
        for (const double s : seconds) total += s;
        state.SetIterationTime(total / double(seconds.size()));
    }
    state.counters["median_ms"] = median(seconds) * 1e3;
    state.counters["p99_ms"] = percentile(seconds, 0.99) * 1e3;
}

struct World {
    ChatWorld chats;
    std::unique_ptr<ReceivingClient> receiver;
    QStringList titles;  // in list order

    World() {
        chats.addReceiver(QStringLiteral("eve"), kChats);
        receiver = std::make_unique<ReceivingClient>(chats.server(), QStringLiteral("eve"),
                                                     chats.storePath(QStringLiteral("eve")));
        ChatListModel& list = receiver->openChatList(kChats);
        for (int row = 0; row < list.rowCount(); ++row) titles << valueAt(list, row, "title").toString();
    }
};

std::unique_ptr<World>& theWorld() {
    static std::unique_ptr<World> w;
    return w;
}

World& world() {
    if (!theWorld()) theWorld() = std::make_unique<World>();
    return *theWorld();
}

void chatListScroll(benchmark::State& state) {
    World& w = world();
    ChatScreenWindow screen(*w.receiver, kWindowSize);
    screen.waitForTiles(kTilesTimeoutMs);
    QQuickItem* list = findItemUnder(screen.window().contentItem(), [](QQuickItem* item) {
        return item->inherits("QQuickListView") && item->property("count").toInt() >= kChats;
    });
    if (!list) {
        std::printf("the chat screen holds no list of %d chats (a stand-in?): nothing to scroll\n", kChats);
        state.SkipWithError("no chat list to scroll");
        return;
    }
    timeScrolling(state, screen.window(), *list, *w.receiver, secondsOf("chats"));
}

void bareListScroll(benchmark::State& state) {
    World& w = world();
    BareListWindow bare(w.titles, kWindowSize, kRowHeight);
    timeScrolling(state, bare.window(), bare.list(), *w.receiver, secondsOf("bare"));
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
    for (const auto& [name, run] : {std::pair{"BM_ChatListScroll5000Chats", &chatListScroll},
                                    std::pair{"BM_BareListScroll5000Rows", &bareListScroll}}) {
        benchmark::RegisterBenchmark(name, run)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(1);
    }
    try {
        benchmark::RunSpecifiedBenchmarks();
        theWorld().reset();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "chat list scroll bench: %s\n", error.what());
        return 1;
    }
    const std::vector<double>& chats = secondsOf("chats");
    const std::vector<double>& bare = secondsOf("bare");
    if (!chats.empty()) {
        printRatio("scroll_frame_time_chat_list_vs_bare_list_5000_rows_median", median(chats),
                   median(bare), "target <= 2.0");
        printRatio("scroll_frame_time_chat_list_vs_bare_list_5000_rows_p99",
                   percentile(chats, 0.99), percentile(bare, 0.99), "target <= 2.0");
    }
    benchmark::Shutdown();
    return 0;
}
