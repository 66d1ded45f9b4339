// Start-up's warm-up lets one frame of the empty window pass before it makes font engines: a
// frame told of just as that wait gives up must not reach the wait once it is over. It takes the
// fonts the runner adds rather than adding them again.
#include "main/startup_warmup.h"

#include "core/async/start_detached.h"

#include <QPromise>
#include <QQuickWindow>
#include <QTest>
#include <QThread>
#include <QTimer>

using namespace veltro;

namespace {
// A window whose frames come only when the test tells of them.
class HeldFramesWindow : public QQuickWindow {
public:
    int frameWaiters() const { return receivers(SIGNAL(afterSynchronizing())); }

protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::UpdateRequest) return true;
        return QQuickWindow::event(event);
    }
};
}  // namespace

class TestStartupWarmup : public QObject {
    Q_OBJECT
private slots:
    void endsOnceWhenAFrameComesAsTheWaitRunsOut() {
        HeldFramesWindow window;
        window.resize(200, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const int waitersBefore = window.frameWaiters();
        int ended = 0;
        const auto warmUp = [&]() -> QCoro::Task<void> {
            co_await warmUpForFirstScreens(&window);
            ++ended;
        };
        startDetached(warmUp());
        QTRY_VERIFY(window.frameWaiters() > waitersBefore);

        // The main thread is busy while the wait's time runs out; a frame is told of in the
        // turn of the event loop that then ends the wait (as a render thread does, queued).
        QTimer::singleShot(1, &window, [&window] { emit window.afterSynchronizing(); });
        QThread::msleep(400);
        QTRY_COMPARE(ended, 1);
        QTest::qWait(100);
        QCOMPARE(ended, 1);
        QCOMPARE(window.frameWaiters(), waitersBefore);
    }

    // Fonts the runner is still adding are waited for, so that the first screen's text is laid
    // out in them; once they are in, the warm-up ends.
    void waitsForTheFontsTheRunnerAdds() {
        HeldFramesWindow window;
        auto adding = std::make_shared<QPromise<platform::AppFontFiles>>();
        adding->start();
        bool ended = false;
        const auto warmUp = [&]() -> QCoro::Task<void> {
            co_await warmUpForFirstScreens(&window, adding->future());
            ended = true;
        };
        startDetached(warmUp());
        QTest::qWait(200);
        QVERIFY(!ended);
        adding->addResult(platform::addAppFontFiles());
        adding->finish();
        QTRY_VERIFY(ended);
    }
};

QTEST_MAIN(TestStartupWarmup)
#include "test_startup_warmup.moc"
