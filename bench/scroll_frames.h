#pragma once
// What the scrolling benchmarks share: moving a list a fixed distance after every painted frame
// and keeping the time between frames, and a program that times a screen's list against a bare
// ListView scrolled the same way and prints the median and 99th-percentile ratios.

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QQuickItem;
class QQuickWindow;

namespace veltro::bench {

// Moves `list` by `step` pixels of contentY after every painted frame, `frames` frames from
// where it is, with the pointer over the list's middle, and gives the seconds between each
// frame and the one before. A list that reads an older page keeps what is on screen in place
// and so may shift contentY by itself between frames: only what each step moved counts towards
// the distance. Throws when the list stops painting or did not move as far as it was scrolled.
std::vector<double> scrollFrames(QQuickWindow& window, QQuickItem& list, double step, int frames,
                                 int timeoutMs);

// One list of a comparison in its window, made once and scrolled again in every round.
class ScrollSide {
public:
    virtual ~ScrollSide() = default;
    // One pass over the same distance from the same place: the seconds between its frames.
    virtual std::vector<double> scroll() = 0;
};

// A screen's list and the bare list it is measured against.
struct ScrollComparison {
    std::string measuredName;  // the benchmarks' names
    std::string baselineName;
    std::string ratioLabel;  // the RATIO lines add "_median" and "_p99"
    // The screen's side, or nullptr when the screen has no such list (a stand-in; the maker says
    // so): the run then times the baseline alone, prints no ratio and fails.
    std::function<std::unique_ptr<ScrollSide>()> measured;
    std::function<std::unique_ptr<ScrollSide>()> baseline;
    // Ends what the sides share before the application goes (their world).
    std::function<void()> tearDown;
};

// Sets the iteration time and the median and p99 counters of a run from its frame times.
void recordFrames(benchmark::State& state, const std::vector<double>& seconds);

// The whole program: the application; both sides made and scrolled once untimed, so that both
// start warm; then rounds in which each side scrolls once, taking turns (VELTRO_BENCH_ROUNDS,
// 5 by default), so that a slow moment of the machine falls on one round rather than on one
// side; the benchmarks with the frames of all rounds; and the two ratios (target at most 2.0),
// each the median of the rounds' ratios. Returns the exit code.
int runScrollComparison(int argc, char** argv, const ScrollComparison& comparison);

}  // namespace veltro::bench
