#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>

namespace veltro {

// What the message list's controller measures and moves on screen. Offsets run along the
// reversed list: 0 is the newest end (the bottom), `extent()` the oldest loaded end (the top).
// Rows are the rows of the list's items model.
class MessageListGeometry {
public:
    virtual ~MessageListGeometry() = default;
    // False while the list is not laid out yet.
    virtual bool hasPosition() const = 0;
    virtual double offset() const = 0;
    virtual double extent() const = 0;
    // Whether the row has a delegate (the list builds only the rows near the viewport).
    virtual bool isBuilt(int row) const = 0;
    // The built rows whose box lies at least partly inside the visible part of the list.
    virtual QList<int> rowsOnScreen() const = 0;
    // Scrolls so that the row stands at `alignment` of the viewport along the scroll direction
    // (0 = the bottom edge, 1 = the top edge); animated over `animationMs` when above 0.
    virtual void reveal(int row, double alignment, int animationMs) = 0;
    virtual void moveTo(double offset, int animationMs) = 0;
};

// The controller's timers. Every callback runs on the UI thread.
class MessageListClock {
public:
    virtual ~MessageListClock() = default;
    // Runs `action` once after `ms`; the answer cancels it.
    virtual int start(int ms, std::function<void()> action) = 0;
    virtual void cancel(int timer) = 0;
    // Runs `action` once after the next frame has been laid out and drawn.
    virtual void afterFrame(std::function<void()> action) = 0;
};

// The synchronisation calls the list makes.
class MessageListSync {
public:
    virtual ~MessageListSync() = default;
    // Raises the chat's read position; not awaited.
    virtual void markRead(const QString& chatId, qint64 seq) = 0;
    // True when a full page of older messages arrived and was stored.
    virtual QCoro::Task<bool> loadOlderMessages(const QString& chatId) = 0;
};

// The list's intervals and distances; tests shrink the intervals.
struct MessageListSettings {
    QList<int> unreadJumpAttemptsMs{80, 200, 450};
    int unreadJumpGiveUpMs = 700;
    int bottomJumpRetryMs = 80;
    int animateToBottomMs = 250;
    int revealAnimationMs = 300;
    int highlightMs = 1600;
    int stickyHideMs = 800;
    double nearBottom = 120;       // within this of the newest end the list follows new messages
    double loadOlderWithin = 600;  // this close to either end of the rows the next page is read
    int pageSize = 100;
    // The most messages the list keeps; beyond it, paging drops as many at the far end.
    int windowCap = 500;
};

}  // namespace veltro
