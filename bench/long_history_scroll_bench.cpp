// Scrolling a conversation of 100,000 stored messages from its newest message to its oldest,
// in one run: the resident memory at the oldest message against the resident memory once the
// chat was opened; the wall time between painted frames while the list moves kStep pixels
// towards older messages each frame, its median over the frames that moved a whole step from
// 90,000 rows scrolled against the same from 1,000; and the cost of paging an older page (the wall
// time of the frame in which a page of older rows reached the list) likewise, the median of the
// pages read in each stretch. The real root screen with the chat open in an offscreen window with
// the software renderer, over the real providers and SQLite store; the stand-in server on its own
// thread of the same process. Beside the resident memory it prints the same ratio for the
// process's anonymous memory alone (the heap: what the rows, the delegates and the engine hold,
// without the mapped libraries, fonts and store file), and notes it at several depths of the
// scroll, to tell a plateau from growth. A case that fails prints no RATIO and the program
// exits non-zero.

#include "chat_screen_window.h"
#include "conversation_world.h"
#include "painted_frames.h"
#include "ratio_reporter.h"
#include "receiving_client.h"
#include "sample_stats.h"

#include "features/conversation/ui/messages/message_items_model.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace veltro::bench {

namespace {

constexpr int kMessages = 100'000;
constexpr double kStep = 1200;  // pixels per frame: a quick flick through the history
constexpr int kEarlyRows = 1'000;
constexpr int kLateRows = 90'000;
constexpr int kStretchRows = 3'000;  // rows scrolled over in which each stretch is sampled
constexpr int kOpenTimeoutMs = 120'000;
constexpr int kFrameTimeoutMs = 30'000;
constexpr int kEndToEndTimeoutMs = 1'800'000;
constexpr int kOldestQuietMs = 1000;  // the oldest reached once no page came for this long
constexpr int kStoreQuietMs = 1000;
constexpr int kStoreIdleTimeoutMs = 600'000;
constexpr QSize kWindowSize{420, 800};

struct Stretch {
    std::vector<double> frameMs;
    std::vector<double> pageMs;
};

// A "Name:   123 kB" line of /proc/self/status, in bytes; 0 when it is missing.
double statusBytes(const QByteArray& name) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (!line.startsWith(name + ':')) continue;
        const QList<QByteArray> fields = line.mid(name.size() + 1).simplified().split(' ');
        return fields.isEmpty() ? 0 : fields.first().toDouble() * 1024.0;
    }
    return 0;
}

// Rows scrolled at which the anonymous memory is noted, to tell a plateau from growth.
constexpr std::array<int, 4> kMemorySamples{1'000, 10'000, 50'000, 90'000};

struct Figures {
    std::array<double, kMemorySamples.size()> anonAtRows{};
    double openedBytes = 0;
    double endBytes = 0;
    double openedAnonBytes = 0;
    double endAnonBytes = 0;
    double openedFileBytes = 0;
    double endFileBytes = 0;
    Stretch early;
    Stretch late;
};
Figures figures;

MessageItemsModel& itemsOf(QQuickItem& list) {
    auto* model = qobject_cast<MessageItemsModel*>(list.property("model").value<QObject*>());
    if (!model) throw std::runtime_error("the message list shows no message items");
    return *model;
}

// The seq of the row at the top of the list's viewport, or 0 where none is.
qint64 seqAtTop(QQuickItem& list, const MessageItemsModel& items) {
    int row = -1;
    QMetaObject::invokeMethod(&list, "indexAt", Q_RETURN_ARG(int, row),
                              Q_ARG(qreal, list.property("contentX").toDouble() + 10),
                              Q_ARG(qreal, list.property("contentY").toDouble() + 10));
    if (row < 0) return 0;
    return items.data(items.index(row), MessageItemsModel::SeqRole).toLongLong();
}

// Moves the list towards older messages one step per painted frame until it shows the oldest
// message at its beginning and no older page has come for a while, keeping the frame times and
// the page frames of the two stretches.
void scrollToOldest(QQuickWindow& window, QQuickItem& list) {
    MessageItemsModel& items = itemsOf(list);
    QElapsedTimer total;
    total.start();
    QElapsedTimer sincePage;
    sincePage.start();
    QElapsedTimer frame;
    qint64 oldestHeld = items.messages().isEmpty() ? 0 : items.messages().first().seq;
    for (;;) {
        if (total.elapsed() > kEndToEndTimeoutMs)
            throw std::runtime_error("the oldest message never showed");
        const double origin = list.property("originY").toDouble();
        const double from = list.property("contentY").toDouble();
        const double to = std::max(origin, from - kStep);
        list.setProperty("contentY", to);
        frame.start();
        if (!paintNextFrame(window, kFrameTimeoutMs))
            throw std::runtime_error("the list stopped painting");
        const double ms = double(frame.nsecsElapsed()) / 1e6;
        const qint64 nowOldest = items.messages().isEmpty() ? 0 : items.messages().first().seq;
        const bool paged = nowOldest != oldestHeld;
        oldestHeld = nowOldest;
        if (paged) sincePage.restart();
        const qint64 top = seqAtTop(list, items);
        const qint64 scrolled = top > 0 ? kMessages - top : 0;
        Stretch* stretch = nullptr;
        if (scrolled >= kEarlyRows && scrolled < kEarlyRows + kStretchRows)
            stretch = &figures.early;
        if (scrolled >= kLateRows && scrolled < kLateRows + kStretchRows) stretch = &figures.late;
        if (stretch) {
            // A frame that moved a full step without a page is a plain scrolled frame; one
            // held at the beginning waits for the next page and draws nothing new.
            if (paged) {
                stretch->pageMs.push_back(ms);
            } else if (from - to >= kStep) {
                stretch->frameMs.push_back(ms);
            }
        }
        for (std::size_t i = 0; i < kMemorySamples.size(); ++i) {
            if (figures.anonAtRows[i] == 0 && scrolled >= kMemorySamples[i])
                figures.anonAtRows[i] = statusBytes("RssAnon");
        }
        const bool atOldest = oldestHeld == 1 && list.property("atYBeginning").toBool();
        if (atOldest && sincePage.elapsed() > kOldestQuietMs) break;
    }
    if (figures.early.pageMs.empty() || figures.late.pageMs.empty() ||
        figures.early.frameMs.empty() || figures.late.frameMs.empty())
        throw std::runtime_error("no page was read in a sampled stretch");
}

void longHistoryEndToEnd(benchmark::State& state) {
    auto world = std::make_unique<ConversationWorld>();
    const QString chatId = world->addChat(QStringLiteral("Long history"), kMessages);
    ReceivingClient& reader = world->openReader();
    for (auto _ : state) {
        ChatScreenWindow screen(reader, kWindowSize);
        screen.waitForTiles(kOpenTimeoutMs);
        QQuickWindow& window = screen.window();
        openChatOn(screen, chatId, QStringLiteral("Long history"));
        const QString newest = QStringLiteral("message %1 in room").arg(kMessages);
        if (!waitForPaintedFrame(
                window, [&] { return showsBubbleWith(window, newest); }, kOpenTimeoutMs))
            throw std::runtime_error("the chat's newest message never showed");
        QQuickItem* list = messageListView(window);
        if (!list) throw std::runtime_error("the chat screen holds no message list");
        if (!reader.waitUntilStoreIdle(kStoreQuietMs, kStoreIdleTimeoutMs))
            throw std::runtime_error("the store never became idle");
        figures.openedBytes = double(residentBytes());
        figures.openedAnonBytes = statusBytes("RssAnon");
        figures.openedFileBytes = statusBytes("RssFile");
        scrollToOldest(window, *list);
        if (!reader.waitUntilStoreIdle(kStoreQuietMs, kStoreIdleTimeoutMs))
            throw std::runtime_error("the store never became idle");
        if (!showsBubbleWith(window, QStringLiteral("message 1 in room")))
            throw std::runtime_error("the oldest message is not on screen");
        figures.endBytes = double(residentBytes());
        figures.endAnonBytes = statusBytes("RssAnon");
        figures.endFileBytes = statusBytes("RssFile");
        state.counters["rows_held_at_end"] = itemsOf(*list).messageCount();
    }
    state.counters["opened_mb"] = figures.openedBytes / (1024.0 * 1024.0);
    state.counters["end_mb"] = figures.endBytes / (1024.0 * 1024.0);
    state.counters["opened_anon_mb"] = figures.openedAnonBytes / (1024.0 * 1024.0);
    state.counters["end_anon_mb"] = figures.endAnonBytes / (1024.0 * 1024.0);
    for (std::size_t i = 0; i < kMemorySamples.size(); ++i) {
        state.counters["anon_mb_at_" + std::to_string(kMemorySamples[i])] =
            figures.anonAtRows[i] / (1024.0 * 1024.0);
    }
    state.counters["opened_file_mb"] = figures.openedFileBytes / (1024.0 * 1024.0);
    state.counters["end_file_mb"] = figures.endFileBytes / (1024.0 * 1024.0);
    state.counters["early_frames"] = double(figures.early.frameMs.size());
    state.counters["late_frames"] = double(figures.late.frameMs.size());
    state.counters["early_pages"] = double(figures.early.pageMs.size());
    state.counters["late_pages"] = double(figures.late.pageMs.size());
}

}  // namespace

}  // namespace veltro::bench

int main(int argc, char** argv) {
    using namespace veltro::bench;
    qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("BM_LongHistoryScrolledNewestToOldest", &longHistoryEndToEnd)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    try {
        benchmark::RunSpecifiedBenchmarks();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "long history scroll bench: %s\n", error.what());
        return 1;
    }
    if (figures.openedBytes <= 0 || figures.late.pageMs.empty()) {
        std::fprintf(stderr, "long history scroll bench: the scroll did not complete\n");
        return 1;
    }
    printRatio("resident_memory_at_oldest_vs_after_opening_100000_messages", figures.endBytes,
               figures.openedBytes, "target <= 1.2");
    printRatio("anonymous_memory_at_oldest_vs_after_opening_100000_messages", figures.endAnonBytes,
               figures.openedAnonBytes, "for reading: the heap alone");
    printRatio("frame_time_at_90000_rows_vs_1000_rows", median(figures.late.frameMs),
               median(figures.early.frameMs), "target <= 1.5");
    printRatio("older_page_cost_at_90000_rows_vs_1000_rows", median(figures.late.pageMs),
               median(figures.early.pageMs), "target <= 1.5");
    benchmark::Shutdown();
    return 0;
}
