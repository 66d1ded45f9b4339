/*
 * Scrolls a measured list and a baseline list in alternating rounds, times each painted frame and
 * reports the figures through the benchmark library. runScrollComparison does the scrolling first,
 * and the registered benchmarks merely hand over the times already taken. Ratios are formed within
 * a round and their median is printed, while the frames of all rounds are pooled for the per-side
 * figures. An exception during the scrolling ends the program before any benchmark is registered.
 */
#include "scroll_frames.h"

#include "frame_phases.h"
#include "painted_frames.h"
#include "ratio_reporter.h"
#include "sample_stats.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>
#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numeric>
#include <stdexcept>

namespace veltro::bench {

namespace {
constexpr int kPhasesShown = 5;
}  // namespace

// Each swapped frame triggers the next scroll step, so the list moves once per frame and an
// interval covers one step with its painting. The result holds `frames` intervals in seconds.
std::vector<double> scrollFrames(QQuickWindow& window, QQuickItem& list, double step, int frames,
                                 int timeoutMs) {
    // The pointer rests over the list, as it does for someone scrolling with the wheel.
    const QPointF middle(list.width() / 2, list.height() / 2);
    QTest::mouseMove(&window, list.mapToScene(middle).toPoint());
    if (!paintNextFrame(window, timeoutMs)) throw std::runtime_error("no frame at the start");
    std::vector<double> seconds;
    seconds.reserve(std::size_t(frames));
    QEventLoop loop;
    QElapsedTimer clock;
    qint64 last = 0;
    int frame = 0;
    double moved = 0;
    // VELTRO_BENCH_FRAMES=1 also prints where the time of each pass's slowest frames went.
    std::unique_ptr<FramePhases> phases;
    if (qEnvironmentVariableIntValue("VELTRO_BENCH_FRAMES") == 1)
        phases = std::make_unique<FramePhases>(window);
    // The distance is read back from the list instead of assumed, because a list may not accept
    // the whole step, for example at its end.
    const auto moveOn = [&] {
        const double before = list.property("contentY").toDouble();
        if (phases) phases->stepStarted();
        list.setProperty("contentY", before + step);
        if (phases) phases->stepEnded();
        moved += std::abs(list.property("contentY").toDouble() - before);
    };
    // With the loop as context, the slot runs in the loop's thread even when a render thread emits
    // the signal, so the list's properties are changed from there.
    const auto connection = QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (phases) phases->frameSwapped();
        seconds.push_back(double(now - last) / 1e9);
        last = now;
        // The first step is made before the loop starts, so stopping here without another gives
        // exactly as many steps as frames.
        if (++frame == frames) {
            loop.quit();
            return;
        }
        moveOn();
    });
    // This limit is for the whole pass, not for one frame.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    // Started right before the first step, since `last` is 0 and the first interval therefore
    // counts from here.
    clock.start();
    moveOn();
    loop.exec();
    QObject::disconnect(connection);
    if (phases) {
        std::printf("slowest frames of a pass over %d rows:\n", list.property("count").toInt());
        phases->printSlowest(kPhasesShown);
    }
    // Fewer frames than asked means that the timer ended the loop.
    if (frame < frames) throw std::runtime_error("the list stopped painting while it scrolled");
    // Frames in which the list stands still would look cheap and flatter the figures. With a step
    // of 40 over 100 frames it must move at least 3,999; the spare unit allows for rounding.
    if (moved < std::abs(step) * frames - 1)
        throw std::runtime_error("the list did not move as far as it was scrolled");
    return seconds;
}

// The iteration time is the mean of the frames, and the median and 99th percentile go beside it as
// counters in milliseconds.
void recordFrames(benchmark::State& state, const std::vector<double>& seconds) {
    if (seconds.empty()) return;
    double total = 0;
    for (const double s : seconds) total += s;
    state.SetIterationTime(total / double(seconds.size()));
    state.counters["median_ms"] = median(seconds) * 1e3;
    state.counters["p99_ms"] = percentile(seconds, 0.99) * 1e3;
    // VELTRO_BENCH_FRAMES=1 prints the slowest frames with their places in the run: whether the
    // tail is a few long frames or a band of slightly slower ones.
    if (qEnvironmentVariableIntValue("VELTRO_BENCH_FRAMES") == 1) {
        // Sorting indices instead of times keeps each frame's place, counted from 0. As the rounds
        // are pooled, #250 with 100 frames a round belongs to the third round.
        std::vector<std::size_t> order(seconds.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        const std::size_t shown = std::min<std::size_t>(20, order.size());
        std::partial_sort(order.begin(), order.begin() + std::ptrdiff_t(shown), order.end(),
                          [&](std::size_t a, std::size_t b) { return seconds[a] > seconds[b]; });
        std::printf("slowest frames:");
        for (std::size_t i = 0; i < shown; ++i)
            std::printf(" #%zu %.2f ms", order[i], seconds[order[i]] * 1e3);
        std::printf("\n");
    }
}

namespace {

constexpr int kDefaultRounds = 5;

// What the rounds gave: the frames of every round of each side, and each round's ratios.
struct Rounds {
    std::vector<double> measured, baseline;
    std::vector<double> medianRatios, p99Ratios;

    // The baseline frames are kept even when there is no measured side; the ratios need both.
    // Medians of 12 ms and 8 ms add a ratio of 1.5.
    void add(const std::vector<double>& measuredRound, const std::vector<double>& baselineRound) {
        baseline.insert(baseline.end(), baselineRound.begin(), baselineRound.end());
        if (measuredRound.empty()) return;
        measured.insert(measured.end(), measuredRound.begin(), measuredRound.end());
        medianRatios.push_back(median(measuredRound) / median(baselineRound));
        p99Ratios.push_back(percentile(measuredRound, 0.99) / percentile(baselineRound, 0.99));
    }
};

// The measured side may be null, and then only the baseline scrolls. Both sides are destroyed on
// return, before the caller runs tearDown.
Rounds scrollRounds(const ScrollComparison& comparison, int rounds) {
    std::unique_ptr<ScrollSide> measured = comparison.measured();
    std::unique_ptr<ScrollSide> baseline = comparison.baseline();
    // The first pass of each side is discarded, so that costs met only once stay out of the
    // rounds.
    if (measured) measured->scroll();
    baseline->scroll();
    Rounds result;
    for (int round = 0; round < rounds; ++round) {
        // Each goes first in every other round.
        std::vector<double> measuredRound, baselineRound;
        if (round % 2 == 0) {
            if (measured) measuredRound = measured->scroll();
            baselineRound = baseline->scroll();
        } else {
            baselineRound = baseline->scroll();
            if (measured) measuredRound = measured->scroll();
        }
        result.add(measuredRound, baselineRound);
    }
    return result;
}

// The benchmark keeps a reference to `seconds`, which must outlive the run. Without frames it
// reports an error, which also suppresses the RATIO lines and makes the exit code 1.
void registerFrames(const std::string& name, const std::vector<double>& seconds) {
    benchmark::RegisterBenchmark(name.c_str(),
                                 [&seconds](benchmark::State& state) {
                                     if (seconds.empty()) {
                                         state.SkipWithError("no list to scroll");
                                         return;
                                     }
                                     for (auto _ : state) recordFrames(state, seconds);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1);
}

// Lists every round's ratio beside the median to show their spread. With an even number of rounds
// the median is the lower of the middle two: 1.6, 1.8, 2.0 and 2.2 give 1.80.
void printRoundRatios(const std::string& label, const std::vector<double>& ratios) {
    std::string each;
    for (const double ratio : ratios) each += " " + QByteArray::number(ratio, 'f', 2).toStdString();
    printRatioLine(label, median(ratios),
                   "median of the rounds' ratios:" + each + "; target <= 2.0");
}

}  // namespace

int runScrollComparison(int argc, char** argv, const ScrollComparison& comparison) {
    // Frames follow each other as soon as there is work, not after the offscreen platform's
    // idle timer: the figures are the work done, not a timer shared by both.
    qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // An unset or non-numeric variable reads as 0, which selects the default, as does a negative
    // number.
    const int asked = qEnvironmentVariableIntValue("VELTRO_BENCH_ROUNDS");
    Rounds rounds;
    try {
        rounds = scrollRounds(comparison, asked > 0 ? asked : kDefaultRounds);
        if (comparison.tearDown) comparison.tearDown();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", comparison.measuredName.c_str(), error.what());
        return 1;
    }
    registerFrames(comparison.measuredName, rounds.measured);
    registerFrames(comparison.baselineName, rounds.baseline);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Without a measured side there are no ratios, and the median of none would be 0.
    if (!rounds.medianRatios.empty()) {
        printRoundRatios(comparison.ratioLabel + "_median", rounds.medianRatios);
        printRoundRatios(comparison.ratioLabel + "_p99", rounds.p99Ratios);
    }
    benchmark::Shutdown();
    return exitCode();
}

}  // namespace veltro::bench
