// The window plug-in over a real window: what its listeners hear, including while the window is
// being destroyed (as at every shutdown), and that it then stops touching the window.
#include "window_control_plugin.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QTest>

using namespace veltro;

namespace {

// Keeps the calls in the order they arrive, so a test can compare the whole sequence.
class RecordingListener final : public platform::WindowListener {
public:
    QStringList heard;
    void onWindowClose() override { heard << "close"; }
    void onWindowShow() override { heard << "show"; }
    void onWindowHide() override { heard << "hide"; }
};

}  // namespace

class TestWindowControl : public QObject {
    Q_OBJECT
private slots:
    void destroyingTheWindowIsHeardAndLeavesTheControlInert_data() {
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QStringList>("heard");
        QTest::newRow("shown") << true << QStringList{"show", "hide"};
        // A window that was never visible has nothing to hide, so its destruction must not report
        // a hide.
        QTest::newRow("never shown") << false << QStringList{};
    }
    void destroyingTheWindowIsHeardAndLeavesTheControlInert() {
        QFETCH(bool, shown);
        QFETCH(QStringList, heard);
        // On the heap because the test destroys the window itself while the control is still
        // alive.
        auto* window = new QQuickWindow;
        int quits = 0;
        plugins::QtWindowControl control(*window, [&] { ++quits; });
        RecordingListener listener;
        control.addListener(&listener);
        if (shown) {
            control.show();
            QTRY_VERIFY(control.isVisible());
        }
        delete window;
        // Compared without running the event loop, so the hide must be reported during the delete
        // itself.
        QCOMPARE(listener.heard, heard);
        QVERIFY(!control.isVisible());
        // These calls come after the window is gone; they must do nothing rather than reach for
        // it.
        control.show();
        control.focus();
        QVERIFY(!control.isFocused());
        // Destroying the window is not a request to quit, so the callback stays uncalled.
        QCOMPARE(quits, 0);
    }

    void aGuardedCloseIsHeardAnUnguardedOneEndsTheProgram_data() {
        QTest::addColumn<bool>("prevent");
        QTest::addColumn<bool>("stillVisible");
        QTest::addColumn<int>("quits");
        QTest::newRow("guarded") << true << true << 0;
        QTest::newRow("unguarded") << false << false << 1;
    }
    void aGuardedCloseIsHeardAnUnguardedOneEndsTheProgram() {
        QFETCH(bool, prevent);
        QFETCH(bool, stillVisible);
        QFETCH(int, quits);
        QQuickWindow window;
        int requested = 0;
        // The callback only counts, which lets the test process outlive the unguarded close.
        plugins::QtWindowControl control(window, [&] { ++requested; });
        RecordingListener listener;
        control.addListener(&listener);
        control.setPreventClose(prevent);
        control.show();
        QTRY_VERIFY(control.isVisible());
        window.close();
        QCOMPARE(control.isVisible(), stillVisible);
        QCOMPARE(requested, quits);
        // The listener hears "close" only when the close was prevented; otherwise the window goes
        // and the quit callback runs once. The list also holds "show", hence the search instead of
        // a full comparison.
        QCOMPARE(listener.heard.contains("close"), prevent);
    }
};

// A QQuickWindow needs a GUI application, which the guiless main does not create.
QTEST_MAIN(TestWindowControl)
#include "test_window_control.moc"
