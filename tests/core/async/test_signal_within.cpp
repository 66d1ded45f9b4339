// A wait for a signal with a time limit: it tells whether the signal came, resumes its waiter
// once, and a call of the signal queued as the limit runs out finds the wait over.
#include "core/async/signal_within.h"

#include "await_task.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

using namespace veltro;

namespace {
class Sender : public QObject {
    Q_OBJECT
signals:
    void told();
};

QCoro::Task<bool> waitForTold(Sender* sender, std::chrono::milliseconds limit, int* resumed) {
    const bool came = co_await signalWithin(sender, &Sender::told, limit);
    ++*resumed;
    co_return came;
}
}  // namespace

class TestSignalWithin : public QObject {
    Q_OBJECT
private slots:
    void tellsWhetherTheSignalCame_data() {
        QTest::addColumn<int>("toldAfterMs");
        QTest::addColumn<int>("limitMs");
        QTest::addColumn<bool>("came");
        QTest::newRow("told within the limit") << 10 << 10000 << true;
        QTest::newRow("never told") << -1 << 50 << false;
        QTest::newRow("told after the limit") << 200 << 50 << false;
    }
    void tellsWhetherTheSignalCame() {
        QFETCH(int, toldAfterMs);
        QFETCH(int, limitMs);
        QFETCH(bool, came);
        Sender sender;
        QSignalSpy told(&sender, &Sender::told);
        if (toldAfterMs >= 0)
            QTimer::singleShot(toldAfterMs, &sender, [&sender] { emit sender.told(); });
        int resumed = 0;
        QCOMPARE(
            test::awaitTask(waitForTold(&sender, std::chrono::milliseconds(limitMs), &resumed)),
            came);
        if (toldAfterMs >= 0) QTRY_COMPARE(told.size(), 1);
        QTest::qWait(20);
        QCOMPARE(resumed, 1);
    }

    // The signal's call is queued in the turn in which the limit runs out, and arrives after the
    // waiter has gone on (the waiting coroutine is gone by then).
    void aCallQueuedAsTheLimitRunsOutFindsTheWaitOver() {
        Sender sender;
        int resumed = 0;
        bool came = true;
        const auto wait = [&]() -> QCoro::Task<void> {
            came = co_await waitForTold(&sender, std::chrono::milliseconds(50), &resumed);
        };
        auto waiting = wait();
        QTimer::singleShot(1, &sender, [&sender] { emit sender.told(); });
        QThread::msleep(100);
        QTRY_COMPARE(resumed, 1);
        QTest::qWait(50);
        QCOMPARE(resumed, 1);
        QVERIFY(!came);
    }

    void aSenderAlreadyGoneEndsTheWaitAtOnce() {
        int resumed = 0;
        QCOMPARE(
            test::awaitTask(waitForTold(nullptr, std::chrono::milliseconds(10000), &resumed), 1000),
            false);
    }
};

QTEST_MAIN(TestSignalWithin)
#include "test_signal_within.moc"
