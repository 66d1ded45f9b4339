// Scrolling a conversation of 1,000 messages of mixed lengths (a word to a paragraph): the wall
// time between painted frames (frameSwapped) while the message list moves kStep pixels towards
// older messages each frame, from its newest message, its median and 99th percentile, against a
// bare ListView of 1,000 one-line rows of the same texts (bare_list_window.h) in the same window
// size moved the same distance each frame, in one run. Older pages are read into the list as it
// goes, as they are for the user. Each list is first scrolled once over the same distance,
// untimed, so that both start warm, and the client settles before each timed run. The real root
// screen with the chat open in an offscreen window with the software renderer, over the real
// providers and SQLite store.

#include "bare_list_window.h"
#include "chat_screen_window.h"
#include "conversation_world.h"
#include "painted_frames.h"
#include "ratio_reporter.h"
#include "sample_stats.h"
#include "waiting.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace veltro::bench {

namespace {

constexpr int kMessages = 1000;
constexpr int kFrames = 1000;
constexpr double kStep = 24;  // pixels per frame
constexpr int kRowHeight = 48;
constexpr int kOpenTimeoutMs = 30'000;
constexpr int kScrollTimeoutMs = 120'000;
constexpr int kSettleMs = 500;
constexpr QSize kWindowSize{420, 800};

// Texts from a word to a paragraph, in a fixed mixture; the number keeps each one apart.
QStringList mixedTexts(int count) {
    const QString sentence = QStringLiteral("We could meet at the station after work and walk over together. ");
    QStringList texts;
    for (int i = 1; i <= count; ++i) {
        switch (i % 6) {
        case 0: texts << QStringLiteral("ok %1").arg(i); break;
        case 1: texts << QStringLiteral("Sounds good, see you then (%1)").arg(i); break;
        case 2: texts << sentence.repeated(2) + QString::number(i); break;
        case 3: texts << QStringLiteral("%1: ").arg(i) + sentence.repeated(6); break;
        case 4: texts << QStringLiteral("Line one %1\nline two\nline three").arg(i); break;
        default: texts << QStringLiteral("Thanks! %1").arg(i); break;
        }
    }
    return texts;
}

std::vector<double>& secondsOf(const char* name) {
    static std::map<std::string, std::vector<double>> seconds;
    return seconds[name];
}

// Moves `list` by `step` pixels of contentY after every painted frame, for kFrames frames from
// where it is, and gives the seconds between each frame and the one before.
std::vector<double> scrollFrames(QQuickWindow& window, QQuickItem& list, double step) {
    if (!paintNextFrame(window, kScrollTimeoutMs)) throw std::runtime_error("no frame at the start");
    std::vector<double> seconds;
    seconds.reserve(kFrames);
    QEventLoop loop;
    QElapsedTimer clock;
    qint64 last = 0;
    int frame = 0;
    double moved = 0;
    const auto moveOn = [&] {
        const double before = list.property("contentY").toDouble();
        list.setProperty("contentY", before + step);
        // A list that reads an older page keeps what is on screen in place and so may shift
        // contentY by itself between frames: count only what each step moved.
        moved += std::abs(list.property("contentY").toDouble() - before);
    };
    const auto connection = QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, [&] {
        const qint64 now = clock.nsecsElapsed();
        seconds.push_back(double(now - last) / 1e9);
        last = now;
        if (++frame == kFrames) {
            loop.quit();
            return;
        }
        moveOn();
    });
    QTimer::singleShot(kScrollTimeoutMs, &loop, &QEventLoop::quit);
    clock.start();
    moveOn();
    loop.exec();
    QObject::disconnect(connection);
    if (frame < kFrames) throw std::runtime_error("the list stopped painting while it scrolled");
    if (moved < std::abs(step) * kFrames - 1)
        throw std::runtime_error("the list did not move as far as it was scrolled");
    return seconds;
}

void record(benchmark::State& state, const std::vector<double>& seconds) {
    double total = 0;
    for (const double s : seconds) total += s;
    state.SetIterationTime(total / double(seconds.size()));
    state.counters["median_ms"] = median(seconds) * 1e3;
    state.counters["p99_ms"] = percentile(seconds, 0.99) * 1e3;
}

struct World {
    QStringList texts = mixedTexts(kMessages);
    ConversationWorld conversation;
    QString chatId;
    ReceivingClient* reader = nullptr;

    World() {
        chatId = conversation.addChat(QStringLiteral("Mixed talk"), texts);
        reader = &conversation.openReader();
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

// The chat opened at its newest message, its list scrolled back to it and the client idle.
QQuickItem& openedAtNewest(ChatScreenWindow& screen, const QString& chatId, const QString& newest) {
    QQuickWindow& window = screen.window();
    showChatListOn(screen);
    window.update();
    if (!waitForPaintedFrame(window, [&] { return bubblesOnScreen(window).isEmpty(); }, kOpenTimeoutMs))
        throw std::runtime_error("the chat screen did not close");
    openChatOn(screen, chatId, QStringLiteral("Mixed talk"));
    if (!waitForPaintedFrame(window, [&] { return showsBubbleWith(window, newest); }, kOpenTimeoutMs))
        throw std::runtime_error("the chat's newest message never showed");
    QQuickItem* list = messageListView(window);
    if (!list) throw std::runtime_error("the chat screen holds no message list");
    runFor(kSettleMs);
    return *list;
}

void conversationScroll(benchmark::State& state) {
    World& w = world();
    ChatScreenWindow screen(*w.reader, kWindowSize);
    screen.waitForTiles(kOpenTimeoutMs);
    const QString newest = w.texts.last();
    // The list shows its newest message at the bottom; older ones lie at smaller contentY.
    scrollFrames(screen.window(), openedAtNewest(screen, w.chatId, newest), -kStep);
    std::vector<double>& seconds = secondsOf("conversation");
    for (auto _ : state) seconds = scrollFrames(screen.window(), openedAtNewest(screen, w.chatId, newest), -kStep);
    record(state, seconds);
}

void bareListScroll(benchmark::State& state) {
    QStringList rows = world().texts;
    for (QString& row : rows) row.replace(QLatin1Char('\n'), QLatin1Char(' '));
    BareListWindow bare(rows, kWindowSize, kRowHeight);
    const auto fromTop = [&] {
        bare.list().setProperty("contentY", bare.list().property("originY"));
        runFor(kSettleMs);
        return scrollFrames(bare.window(), bare.list(), kStep);
    };
    fromTop();
    std::vector<double>& seconds = secondsOf("bare");
    for (auto _ : state) seconds = fromTop();
    record(state, seconds);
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
    for (const auto& [name, run] : {std::pair{"BM_ConversationScroll1000Messages", &conversationScroll},
                                    std::pair{"BM_BareListScroll1000Rows", &bareListScroll}}) {
        benchmark::RegisterBenchmark(name, run)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(1);
    }
    try {
        benchmark::RunSpecifiedBenchmarks();
        theWorld().reset();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "conversation scroll bench: %s\n", error.what());
        return 1;
    }
    const std::vector<double>& conversation = secondsOf("conversation");
    const std::vector<double>& bare = secondsOf("bare");
    if (!conversation.empty() && !bare.empty()) {
        printRatio("scroll_frame_time_conversation_vs_bare_list_1000_rows_median", median(conversation),
                   median(bare), "target <= 2.0");
        printRatio("scroll_frame_time_conversation_vs_bare_list_1000_rows_p99",
                   percentile(conversation, 0.99), percentile(bare, 0.99), "target <= 2.0");
    }
    benchmark::Shutdown();
    return 0;
}
