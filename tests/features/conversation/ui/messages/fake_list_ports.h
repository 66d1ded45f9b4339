#pragma once

// The message list controller's ports, faked: a list geometry set by the test (which messages
// have delegates and which are on screen, the offset and extent), a clock that runs only when
// the test advances it, and a sync service that records its calls.
#include "features/conversation/ui/messages/message_items_model.h"
#include "features/conversation/ui/messages/message_list_ports.h"

#include <QMap>
#include <QSet>

#include <algorithm>

namespace veltro::test {

struct FakeListGeometry : MessageListGeometry {
    explicit FakeListGeometry(const MessageItemsModel& model) : model(model) {}

    const MessageItemsModel& model;
    bool laidOut = true;
    double scrollOffset = 0;
    double scrollExtent = 2000;
    QSet<qint64> built;     // seqs whose item has a delegate
    QSet<qint64> onScreen;  // seqs whose item is on screen (built or not, as the test says)
    QList<int> staleRows;   // rows delegates still name although the model no longer holds them
    QList<QPair<int, double>> reveals;  // row, alignment
    QList<double> moves;

    bool hasPosition() const override { return laidOut; }
    double offset() const override { return scrollOffset; }
    double extent() const override { return scrollExtent; }
    bool isBuilt(int row) const override {
        return std::any_of(built.begin(), built.end(),
                           [&](qint64 seq) { return model.rowOfSeq(seq) == row; });
    }
    QList<int> rowsOnScreen() const override {
        QList<int> rows;
        for (qint64 seq : onScreen) {
            const int row = model.rowOfSeq(seq);
            if (row >= 0 && !rows.contains(row)) rows.append(row);
        }
        return rows + staleRows;
    }
    void reveal(int row, double alignment, int) override { reveals.append({row, alignment}); }
    void moveTo(double to, int) override {
        moves.append(to);
        scrollOffset = std::clamp(to, 0.0, scrollExtent);
    }
};

struct FakeListClock : MessageListClock {
    struct Timer {
        qint64 due;
        std::function<void()> action;
    };
    qint64 now = 0;
    int nextId = 1;
    QMap<int, Timer> timers;
    QList<std::function<void()>> frameActions;

    int start(int ms, std::function<void()> action) override {
        timers.insert(nextId, {now + ms, std::move(action)});
        return nextId++;
    }
    void cancel(int timer) override { timers.remove(timer); }
    void afterFrame(std::function<void()> action) override {
        frameActions.append(std::move(action));
    }

    // Draws one frame: runs what waited for it (not what those schedule for the next one).
    void frame() {
        const auto actions = std::exchange(frameActions, {});
        for (const auto& action : actions) action();
    }
    // Moves the time on, running each timer that falls due in order, with a frame after each.
    void advance(int ms) {
        const qint64 until = now + ms;
        for (;;) {
            auto next =
                std::min_element(timers.begin(), timers.end(),
                                 [](const Timer& a, const Timer& b) { return a.due < b.due; });
            if (next == timers.end() || next->due > until) break;
            now = next->due;
            const auto action = next->action;
            timers.erase(next);
            action();
            frame();
        }
        now = until;
    }
};

struct FakeListSync : MessageListSync {
    QList<qint64> marked;
    int olderAsked = 0;
    bool fullPage = true;

    void markRead(const QString&, qint64 seq) override { marked.append(seq); }
    QCoro::Task<bool> loadOlderMessages(const QString&) override {
        ++olderAsked;
        co_return fullPage;
    }
};

}  // namespace veltro::test
