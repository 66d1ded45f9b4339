// The resident memory of the process once a conversation of 1,000 photos, single and in albums,
// has been scrolled end to end (from its newest message to its oldest, every picture on the way
// painted from its signed address), against the resident memory once its first screen was
// painted with all its pictures, in one run. The real root screen with the chat open in an
// offscreen window with the software renderer, over the real providers and SQLite store; the
// stand-in server runs on its own thread of the same process, so its memory counts on both
// sides.

#include "chat_screen_window.h"
#include "media_conversation.h"
#include "painted_frames.h"
#include "ratio_reporter.h"
#include "receiving_client.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace veltro::bench {

namespace {

constexpr int kPhotoMessages = 1000;
constexpr double kStep = 24;  // pixels per frame, as the scrolling benchmark moves
constexpr int kNoOlderPageMs = 1000;
constexpr int kOpenTimeoutMs = 30'000;
constexpr int kPicturesTimeoutMs = 60'000;
constexpr int kEndToEndTimeoutMs = 600'000;
constexpr int kStoreQuietMs = 1000;
constexpr int kStoreIdleTimeoutMs = 300'000;
constexpr double kMegabyte = 1024.0 * 1024.0;

struct Figures {
    double firstScreen = 0;
    double endToEnd = 0;
};
Figures figures;

void waitForPictures(QQuickWindow& window) {
    if (!waitForPaintedFrame(
            window, [&] { return picturesOnScreenReady(window); }, kPicturesTimeoutMs))
        throw std::runtime_error("the pictures on screen never all showed");
}

// Moves the list towards older messages one step per painted frame until it has stood at its
// beginning with no older page arriving (its rows unchanged) for a second, and every picture
// on screen has painted; gives the list's rows then.
int scrollToOldest(QQuickWindow& window, QQuickItem& list) {
    QElapsedTimer timer;
    timer.start();
    QElapsedTimer unchanged;
    unchanged.start();
    int rows = list.property("count").toInt();
    while (!(list.property("atYBeginning").toBool() && unchanged.elapsed() >= kNoOlderPageMs)) {
        if (timer.elapsed() > kEndToEndTimeoutMs)
            throw std::runtime_error("the oldest message never showed");
        // Never beyond the list's beginning: the list reads older pages as it nears it.
        const double origin = list.property("originY").toDouble();
        list.setProperty("contentY",
                         std::max(origin, list.property("contentY").toDouble() - kStep));
        if (!paintNextFrame(window, kOpenTimeoutMs))
            throw std::runtime_error("the list stopped painting");
        const int now = list.property("count").toInt();
        if (now != rows || !list.property("atYBeginning").toBool()) unchanged.restart();
        rows = now;
    }
    waitForPictures(window);
    return rows;
}

void photoConversationEndToEnd(benchmark::State& state) {
    auto conversation = std::make_unique<MediaConversation>(kPhotoMessages);
    for (auto _ : state) {
        ChatScreenWindow screen(*conversation->reader, kMediaWindowSize);
        screen.waitForTiles(kOpenTimeoutMs);
        QQuickItem& list = openAtNewest(screen, conversation->photoChatId);
        waitForPictures(screen.window());
        if (!conversation->reader->waitUntilStoreIdle(kStoreQuietMs, kStoreIdleTimeoutMs))
            throw std::runtime_error("the store never became idle");
        figures.firstScreen = double(residentBytes());
        state.counters["rows_at_oldest"] = scrollToOldest(screen.window(), list);
        if (!conversation->reader->waitUntilStoreIdle(kStoreQuietMs, kStoreIdleTimeoutMs))
            throw std::runtime_error("the store never became idle");
        figures.endToEnd = double(residentBytes());
    }
    state.counters["first_screen_mb"] = figures.firstScreen / kMegabyte;
    state.counters["end_to_end_mb"] = figures.endToEnd / kMegabyte;
}

}  // namespace

}  // namespace veltro::bench

int main(int argc, char** argv) {
    using namespace veltro::bench;
    qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("BM_PhotoConversationScrolledEndToEnd", &photoConversationEndToEnd)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    RatioReporter reporter;
    try {
        benchmark::RunSpecifiedBenchmarks(&reporter);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "media scroll memory bench: %s\n", error.what());
        return 1;
    }
    printRatio("resident_memory_photos_scrolled_end_to_end_vs_first_screen", figures.endToEnd,
               figures.firstScreen, "target <= 1.5");
    benchmark::Shutdown();
    return exitCode();
}
