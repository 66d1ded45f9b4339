/*
 * Checks coroutines that are started and then forgotten: small tasks that fail or count are handed
 * to startDetached, and the tests look for the result in the captured log, in an error handler or
 * in a counter. An error without a handler is logged with a stack trace, and one with a handler
 * goes only there. Tasks that wait on a timer need a running event loop, which the QTRY macros
 * provide. The last test calls a push service whose start and stop have no effect.
 */
#include "core/async/start_detached.h"
#include "core/push/push_service.h"
#include "log_capture.h"

#include <QCoroTimer>
#include <QTest>
#include <QTimer>

#include <stdexcept>

using namespace veltro;

namespace {
QCoro::Task<void> failAfterWait(int ms, const char* message) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
    throw std::runtime_error(message);
}

QCoro::Task<void> failAtOnce() {
    throw std::logic_error("broken at once");
    // Never reached, but it makes this function a coroutine. Without it the exception would leave
    // the call itself, before startDetached had a task to guard.
    co_return;
}

QCoro::Task<void> countAfterWait(int* counter) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(1);
    co_await timer;
    ++*counter;
}
}  // namespace

class TestStartDetached : public QObject {
    Q_OBJECT
private slots:
    void uncaughtErrorsAreReportedWithAStackAndTheProcessGoesOn() {
        test::LogCapture log;
        startDetached(failAtOnce());
        startDetached(failAfterWait(5, "late failure"));
        QTRY_VERIFY(log.contains("late failure"));
        QStringList reports;
        for (const auto& line : log.lines()) {
            if (line.startsWith("veltro startup/uncaught error: ")) reports << line;
        }
        // The task that fails at once is reported before the one that waits 5 ms, so reports[0] is
        // the immediate failure.
        QCOMPARE(reports.size(), 2);
        QVERIFY(reports[0].startsWith("veltro startup/uncaught error: broken at once\n"));
        // The stack trace follows the error on the next lines.
        QVERIFY(reports[0].split('\n').size() > 2);
    }

    void anErrorHandlerTakesTheErrorInsteadOfTheGuard() {
        test::LogCapture log;
        QString seen;
        // The handler writes to a local variable, so the test has to wait until it has been called
        // before it returns.
        startDetached(failAfterWait(1, "step failed"), [&seen](const QString& e) { seen = e; });
        QTRY_COMPARE(seen, QStringLiteral("step failed"));
        QVERIFY(!log.contains("veltro startup/uncaught error"));
    }

    void detachedWorkRunsToItsEndAfterTheCallerForgetsIt() {
        int counter = 0;
        // Each task object is a temporary that is gone at the end of its statement, while its
        // coroutine still waits on the timer and has yet to use the counter.
        for (int i = 0; i < 3; ++i) startDetached(countAfterWait(&counter));
        QTRY_COMPARE(counter, 3);
    }

    void pushHookDoesNothingAndReportsUnsupported() {
        PushService push;
        for (int i = 0; i < 3; ++i) {
            QCoro::waitFor(push.start());
            QCoro::waitFor(push.stop());
        }
        QVERIFY(!push.started());
        const auto diagnostics = QCoro::waitFor(push.diagnose());
        QCOMPARE(diagnostics.platform, QStringLiteral("windows"));
        QCOMPARE(diagnostics.supported, false);
        QCOMPARE(diagnostics.permission, QStringLiteral("\u2014"));
        QVERIFY(!diagnostics.apnsToken && !diagnostics.fcmToken && !diagnostics.error);
    }
};

QTEST_GUILESS_MAIN(TestStartDetached)
#include "test_start_detached.moc"
