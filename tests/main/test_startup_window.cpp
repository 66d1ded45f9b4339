// Start-up's window step: the window is shown and focused once the plug-in reports it ready,
// unless started minimised, and a failure of that later showing is only a debug line; its
// first frame, before any screen, has the stored look's background.
#include "main/startup_window.h"

#include "core/theme/app_theme.h"
#include "core/theme/theme_store_io.h"
#include "fake_preferences.h"
#include "fake_window_control.h"
#include "log_capture.h"

#include <QImage>
#include <QQuickWindow>
#include <QTest>

using namespace veltro;

// Runs the window step against a fake that records its calls in order, and checks the colour of
// the first frame on a real window.
class TestStartupWindow : public QObject {
    Q_OBJECT
private slots:
    void showsOnceReady_data() {
        QTest::addColumn<bool>("readyAtOnce");
        QTest::addColumn<bool>("startMinimized");
        QTest::addColumn<QString>("failingCall");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("line");
        // The calls each row starts with. Closing is intercepted before the wait for readiness, so
        // the order is part of what is checked.
        const QStringList prepared{"ensureInitialized", "setPreventClose(1)",
                                   "waitUntilReadyToShow"};
        QTest::newRow("ready at once")
            << true << false << QString() << prepared + QStringList{"show", "focus"} << QString();
        QTest::newRow("ready later")
            << false << false << QString() << prepared + QStringList{"show", "focus"} << QString();
        QTest::newRow("started minimised") << false << true << QString() << prepared << QString();
        // The fake records a call even when it fails, so "show" is in the list; "focus" is not,
        // because the failure ends the sequence.
        QTest::newRow("showing fails") << false << false << "show" << prepared + QStringList{"show"}
                                       << "waitUntilReadyToShow failed: show failed";
        // The words appear twice: the first is the step's prefix, the second the fake's own error
        // text for the failing call.
        QTest::newRow("the wait cannot be taken")
            << false << false << "waitUntilReadyToShow" << prepared
            << "waitUntilReadyToShow failed: waitUntilReadyToShow failed";
    }
    void showsOnceReady() {
        QFETCH(bool, readyAtOnce);
        QFETCH(bool, startMinimized);
        QFETCH(QString, failingCall);
        QFETCH(QStringList, calls);
        QFETCH(QString, line);
        test::FakeWindowControl window;
        window.readyAtOnce = readyAtOnce;
        window.failingCall = failingCall;
        test::LogCapture log;

        prepareWindow(window, startMinimized);
        // A window that is not ready must not have been shown yet. The minimised row passes here
        // too, and its list then proves that becoming ready does not show it.
        if (!readyAtOnce) {
            QVERIFY(!window.calls.contains("show"));
            window.becomeReady();
        }
        QCOMPARE(window.calls, calls);
        // Visibility goes with "focus" and not with "show", since the row where showing fails has
        // the "show" call but leaves the window hidden.
        QCOMPARE(window.visible, calls.contains("focus"));
        if (line.isEmpty()) {
            QVERIFY(!log.contains("failed"));
        } else {
            QVERIFY2(log.contains(line), qPrintable(log.lines().join('\n')));
        }
    }

    void firstFrameHasTheStoredBackground_data() {
        QTest::addColumn<QString>("stored");  // empty: nothing stored
        QTest::addColumn<bool>("failing");
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << "dark" << false << true;
        QTest::newRow("light") << "light" << false << false;
        QTest::newRow("the desktop's") << "system" << false << false;
        QTest::newRow("nothing stored") << QString() << false << false;
        // Dark is stored but cannot be read, so the light background here proves the fallback and
        // not the stored value.
        QTest::newRow("unreadable") << "dark" << true << false;
    }
    void firstFrameHasTheStoredBackground() {
        QFETCH(QString, stored);
        QFETCH(bool, failing);
        QFETCH(bool, dark);
        test::FakePreferences preferences;
        if (!stored.isEmpty())
            preferences.values.insert(QString::fromLatin1(kThemeModeKey), stored);
        preferences.failing = failing;
        QQuickWindow window;
        window.resize(200, 120);
        // Painted before show(), because the first frame must already have the colour.
        paintStoredThemeBackground(window, &preferences);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QColor expected = (dark ? AppTheme::dark() : AppTheme::light()).colors.surface;
        // The middle of the 200 by 120 window; no screen was loaded into it, so the pixel is the
        // window's background.
        QCOMPARE(window.grabWindow().pixelColor(100, 60), expected);
    }

    // The step's own failure is the caller's to write ("windowManager init failed: ").
    void aFailingInitialisationPassesToTheCaller() {
        test::FakeWindowControl window;
        window.failingCall = "ensureInitialized";
        // Unlike a failure of the later showing, this one is thrown to the caller. The single
        // recorded call shows that nothing more is tried on a window that was not initialised.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, prepareWindow(window, false));
        QCOMPARE(window.calls, QStringList{"ensureInitialized"});
    }
};

// Real windows are shown and grabbed here, so a GUI application object is needed.
QTEST_MAIN(TestStartupWindow)
#include "test_startup_window.moc"
