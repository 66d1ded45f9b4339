// Work posted under keys: in order per key, never two runs of one key at once, a bounded number
// of runs over all keys, and a failing run does not stop its key.
#include "core/async/keyed_work_queue.h"
#include "log_capture.h"

#include <QCoroTimer>
#include <QTest>
#include <QTimer>

#include <stdexcept>

using namespace veltro;

namespace {

// One tracker is shared by the steps of a test. The two maxima are never lowered, so an overlap
// that lasted only a moment is still seen when the test checks at the end.
struct Tracker {
    int running = 0;
    int mostRunning = 0;
    QHash<QString, int> runningPerKey;
    int mostPerKey = 0;
    QStringList done;
};

// Waits `ms` (0: ends without waiting) and records what ran at the same time.
QCoro::Task<> step(Tracker* t, QString key, QString name, int ms, bool fail) {
    ++t->running;
    t->mostRunning = std::max(t->mostRunning, t->running);
    // operator[] inserts 0 for a new key, so a lone run records 1. A second run of the same key
    // entering before the first has left would record 2.
    t->mostPerKey = std::max(t->mostPerKey, ++t->runningPerKey[key]);
    // With 0 the coroutine never suspends, so it has finished by the time the call returns to the
    // queue.
    if (ms > 0) {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(ms);
        co_await timer;
    }
    // The counts go down and the name is recorded before the throw, so a failing step also shows
    // up in `done` and leaves no run behind in the tracker.
    --t->running;
    --t->runningPerKey[key];
    t->done << name;
    if (fail) throw std::runtime_error("step failed");
}

}  // namespace

class TestKeyedWorkQueue : public QObject {
    Q_OBJECT
private slots:
    void runsInOrderPerKeyWithinTheBound_data() {
        QTest::addColumn<int>("maxRunning");
        QTest::addColumn<int>("keys");
        QTest::addColumn<int>("waitMs");
        QTest::newRow("one key, waiting runs") << 4 << 1 << 1;
        QTest::newRow("more keys than runs") << 3 << 8 << 1;
        QTest::newRow("runs that end at once") << 2 << 5 << 0;
        QTest::newRow("a single run") << 1 << 4 << 1;
    }
    void runsInOrderPerKeyWithinTheBound() {
        QFETCH(int, maxRunning);
        QFETCH(int, keys);
        QFETCH(int, waitMs);
        Tracker t;
        KeyedWorkQueue queue(maxRunning);
        const int perKey = 30;
        for (int i = 0; i < perKey; ++i) {
            for (int k = 0; k < keys; ++k) {
                const QString key = QStringLiteral("k%1").arg(k);
                const QString name = key + QStringLiteral(":%1").arg(i);
                // The name and key are copied because the work may start long after this loop pass
                // has ended. The tracker is held by reference and is declared before the queue, so
                // it is destroyed after it.
                queue.post(key,
                           [&t, key, name, waitMs] { return step(&t, key, name, waitMs, false); });
            }
        }
        QTRY_COMPARE_WITH_TIMEOUT(t.done.size(), perKey * keys, 10000);
        QCOMPARE(queue.running(), 0);
        QCOMPARE(queue.waiting(), 0);
        QVERIFY(t.mostRunning <= maxRunning);
        QCOMPARE(t.mostPerKey, 1);
        // Steps that wait overlap, so the bound must be reached as well as kept: 3 runs over 8
        // keys give 3, 4 runs over one key give 1. Steps that end at once need not overlap, so
        // they are left out.
        if (waitMs > 0) QCOMPARE(t.mostRunning, std::min(maxRunning, keys));
        // `done` mixes the keys as their runs finish. Picking out one key's names shows whether
        // that key kept its posting order, with nothing lost or run twice.
        for (int k = 0; k < keys; ++k) {
            QStringList order;
            for (const QString& name : t.done)
                if (name.startsWith(QStringLiteral("k%1:").arg(k))) order << name;
            QStringList expected;
            for (int i = 0; i < perKey; ++i) expected << QStringLiteral("k%1:%2").arg(k).arg(i);
            QCOMPARE(order, expected);
        }
    }

    void aFailingRunIsReportedAndItsKeyGoesOn() {
        test::LogCapture log;
        Tracker t;
        KeyedWorkQueue queue(2);
        for (int i = 0; i < 4; ++i) {
            const QString name = QStringLiteral("a:%1").arg(i);
            // Only the second run fails. Its name still lands in `done`, so the four names in
            // order show that the runs after it were started.
            queue.post("a", [&t, name, i] { return step(&t, "a", name, 1, i == 1); });
        }
        QTRY_COMPARE(t.done.size(), 4);
        QCOMPARE(t.done, (QStringList{"a:0", "a:1", "a:2", "a:3"}));
        QTRY_VERIFY(log.contains("step failed"));
    }

    void clearDropsWhatHasNotStarted() {
        Tracker t;
        KeyedWorkQueue queue(1);
        for (int i = 0; i < 5; ++i) {
            const QString name = QStringLiteral("a:%1").arg(i);
            queue.post("a", [&t, name] { return step(&t, "a", name, 5, false); });
        }
        // The event loop has not turned since the posts, so the first run must have started inside
        // post(), and the bound of 1 leaves four waiting.
        QCOMPARE(queue.running(), 1);
        QCOMPARE(queue.waiting(), 4);
        queue.clear();
        QCOMPARE(queue.waiting(), 0);
        QTRY_COMPARE(t.done, QStringList{"a:0"});
        // A step takes 5 ms, so 20 ms is long enough for a dropped run to give itself away by
        // adding its name.
        QTest::qWait(20);
        QCOMPARE(t.done, QStringList{"a:0"});
    }
};

QTEST_MAIN(TestKeyedWorkQueue)
#include "test_keyed_work_queue.moc"
