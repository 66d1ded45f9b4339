/*
 * Timestamps the stages of each painted frame and prints where the slowest frames spent their
 * time. The window's signals and the caller's step and swap calls all write into the last entry of
 * m_frames, which is the open frame. A swap closes that entry and appends the next, so
 * printSlowest reads every entry but the last.
 */
#include "frame_phases.h"

#include <QQuickWindow>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <numeric>

namespace veltro::bench {

namespace {
std::int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A time of 0 means that the stage was never reached, and the phase then counts as 0 ms.
double ms(std::int64_t from, std::int64_t to) {
    return from && to ? double(to - from) / 1e6 : 0;
}

// "median M, the longest N on average L": where a phase's tail stands, steadier than the
// slowest frames alone.
void printTail(const char* phase, std::vector<double> lengths, std::size_t longest) {
    // Takes the lengths by value because it sorts them. For 1, 2, 3 and 10 ms with longest 2, the
    // median is the element at index 2, 3 ms, and the tail is (3 + 10) / 2 = 6.5 ms.
    if (lengths.empty()) return;
    std::sort(lengths.begin(), lengths.end());
    longest = std::min(longest, lengths.size());
    const double tail =
        std::accumulate(lengths.end() - std::ptrdiff_t(longest), lengths.end(), 0.0);
    std::printf("  %s: median %.2f ms, the longest %zu on average %.2f ms\n", phase,
                lengths[lengths.size() / 2], longest, tail / double(longest));
}
}  // namespace

FramePhases::FramePhases(QQuickWindow& window) {
    // Opened here so that m_frames is never empty: back() is valid from the first signal on, and
    // size() - 1 cannot wrap.
    m_frames.push_back(Frame{nowNs()});
    const auto mark = [this](std::int64_t Frame::*phase) {
        return [this, phase] { m_frames.back().*phase = nowNs(); };
    };
    m_connections = {
        QObject::connect(&window, &QQuickWindow::afterAnimating, mark(&Frame::animated)),
        QObject::connect(&window, &QQuickWindow::beforeSynchronizing, mark(&Frame::syncBegin)),
        QObject::connect(&window, &QQuickWindow::afterSynchronizing, mark(&Frame::syncEnd)),
        QObject::connect(&window, &QQuickWindow::afterRendering, mark(&Frame::rendered)),
    };
}

FramePhases::~FramePhases() {
    // The handlers hold this object's pointer and the window may outlive it.
    for (const QMetaObject::Connection& connection : m_connections) QObject::disconnect(connection);
}

void FramePhases::stepStarted() {
    m_frames.back().stepBegin = nowNs();
}

void FramePhases::stepEnded() {
    m_frames.back().stepEnd = nowNs();
}

void FramePhases::frameSwapped() {
    const std::int64_t now = nowNs();
    m_frames.back().swapped = now;
    // Starts at the same instant the previous frame ended, so no time falls between two frames.
    m_frames.push_back(Frame{now});
}

void FramePhases::printSlowest(int count) const {
    // The last entry is the frame that was opened after the pass's last swap.
    const std::size_t frames = m_frames.size() - 1;
    std::vector<std::size_t> order(frames);
    std::iota(order.begin(), order.end(), std::size_t{0});
    const auto length = [this](std::size_t i) { return m_frames[i].swapped - m_frames[i].begin; };
    const std::size_t shown = std::min<std::size_t>(std::size_t(count), frames);
    std::partial_sort(order.begin(), order.begin() + std::ptrdiff_t(shown), order.end(),
                      [&](std::size_t a, std::size_t b) { return length(a) > length(b); });
    order.resize(shown);
    // Back from slowest first to the order of time: frames 7, 2 and 5 print as 2, 5, 7.
    std::sort(order.begin(), order.end());
    for (const std::size_t i : order) {
        const Frame& f = m_frames[i];
        // The step runs first, inside the frame's time before the render loop's turn; polishing
        // the items comes before the animation signal too.
        const double before = ms(f.begin, f.animated);
        // With 9 ms up to the animation signal and a step of 2, the other events get 7. The time
        // from that signal to the start of the synchronisation is in the total but in no column.
        const double step = ms(f.stepBegin, f.stepEnd);
        std::printf(
            "  frame %3zu %5.2f ms: step %.2f, other events and polish %.2f, sync %.2f, render "
            "%.2f, "
            "swap %.2f\n",
            i, ms(f.begin, f.swapped), step, std::max(0.0, before - step),
            ms(f.syncBegin, f.syncEnd), ms(f.syncEnd, f.rendered), ms(f.rendered, f.swapped));
    }
    constexpr std::size_t kTail = 10;
    std::vector<double> steps, syncs, renders;
    for (std::size_t i = 0; i < frames; ++i) {
        const Frame& f = m_frames[i];
        steps.push_back(ms(f.stepBegin, f.stepEnd));
        syncs.push_back(ms(f.syncBegin, f.syncEnd));
        renders.push_back(ms(f.syncEnd, f.rendered));
    }
    printTail("step", steps, kTail);
    printTail("sync", syncs, kTail);
    printTail("render", renders, kTail);
}

}  // namespace veltro::bench
