// The close policy of the main window, the one-off tray notice and the stored flags.
#include "core/desktop/close_to_tray_pref.h"
#include "core/desktop/dnd_pref.h"
#include "core/desktop/window_controller.h"
#include "fake_preferences.h"
#include "fake_window_control.h"

#include <QSignalSpy>
#include <QTest>

using namespace veltro;

namespace {

// Tests what WindowController does when the window is closed, toggled or quit, and how the stored
// flags behind that choice are loaded and saved. The fixture joins a fake window, fake preferences
// and a controller listening to that window, so window.close() runs the close policy and the
// window's list of calls shows the outcome. The policy asks for the close-to-tray setting and for
// the tray icon at each close. Whether the notice was shown is read from the store once and then
// kept by the controller.
struct Fixture {
    test::FakeWindowControl window;
    test::FakePreferences preferences;
    CloseToTrayPrefNotifier closeToTray{&preferences, true};
    bool trayShown = true;
    int notices = 0;
    // The two lambdas returning flags are called at closing time, so tests may change closeToTray
    // and trayShown later. trayHintShown() is evaluated here, once, which is why preferences must
    // be declared above.
    WindowController controller{window,
                                {
                                    [this] { return closeToTray.value(); },
                                    [this] { markTrayHintShown(&preferences); },
                                    trayHintShown(&preferences),
                                    [this] { return trayShown; },
                                }};

    Fixture() {
        window.visible = true;
        window.focused = true;
        // Counts the notices; storing the flag is a separate callback in the inputs.
        controller.setFirstHideHook([this] { ++notices; });
        window.addListener(&controller);
    }
};

}  // namespace

class TestWindowController : public QObject {
    Q_OBJECT
private slots:
    void closeHidesToTrayAndShowsTheNoticeOnce() {
        Fixture f;
        f.window.close();
        QVERIFY(!f.window.visible);
        QCOMPARE(f.notices, 1);
        QCOMPARE(f.preferences.values.value(kTrayHintShownKey), QVariant(true));

        f.controller.show();
        f.window.close();
        QCOMPARE(f.window.calls.count("hide"), 2);
        QCOMPARE(f.notices, 1);
        QVERIFY(!f.window.calls.contains("destroy"));
    }

    // In the first part the flag cannot be stored, and the controller's own memory must stop a
    // second notice. In the second part the flag is in the store before the controller is built,
    // so even its first hide shows none.
    void noticeStaysOnceWhenStoringFailsAndNeverInALaterRun() {
        {
            Fixture f;
            f.preferences.failing = true;
            f.window.close();
            f.controller.show();
            f.window.close();
            QCOMPARE(f.notices, 1);
        }
        Fixture later;
        later.preferences.values.insert(kTrayHintShownKey, true);
        WindowController controller(
            later.window,
            {[] { return true; }, {}, trayHintShown(&later.preferences), [] { return true; }});
        int notices = 0;
        controller.setFirstHideHook([&] { ++notices; });
        // Called directly, because the window's listener is the fixture's own controller, built
        // before the flag was stored.
        controller.onWindowClose();
        QCOMPARE(notices, 0);
        QVERIFY(!later.window.visible);
    }

    // The single call is destroy: the window is not hidden first, and the notice is neither shown
    // nor marked as shown.
    void closeWithCloseToTrayOffEndsTheProgram() {
        Fixture f;
        f.closeToTray.set(false);
        f.window.close();
        QCOMPARE(f.window.calls, QStringList{"destroy"});
        QCOMPARE(f.notices, 0);
        QVERIFY(!f.preferences.values.contains(kTrayHintShownKey));
    }

    // With no icon to click, a hidden window could not be brought back. Minimising does not use up
    // the notice, so it still appears at the first real hide.
    void closeWithoutATrayMinimisesInsteadOfHiding() {
        Fixture f;
        f.trayShown = false;
        f.window.close();
        QCOMPARE(f.window.calls, QStringList{"minimize"});
        QVERIFY(f.window.visible);
        QCOMPARE(f.notices, 0);
        QVERIFY(!f.controller.hintShown());

        // Once a tray icon shows, closing hides to it and the notice follows.
        f.trayShown = true;
        f.window.close();
        QVERIFY(!f.window.visible);
        QCOMPARE(f.notices, 1);
    }

    // The choice depends on focus: a focused window is hidden, and one without focus is shown and
    // then focused.
    void toggleHidesAFocusedWindowAndShowsAnyOther() {
        Fixture f;
        f.controller.toggle();
        QCOMPARE(f.window.calls, QStringList{"hide"});
        f.window.calls.clear();
        f.window.focused = false;
        f.controller.toggle();
        QCOMPARE(f.window.calls, (QStringList{"show", "focus"}));
        f.window.calls.clear();
        f.controller.quit();
        QCOMPARE(f.window.calls, QStringList{"destroy"});
    }

    void preferencesPublishAtOnceAndStoreOnlyChanges() {
        test::FakePreferences preferences;
        DndPrefNotifier dnd(&preferences, loadDndPref(&preferences));
        QSignalSpy changed(&dnd, &DndPrefNotifier::valueChanged);
        // The value is false already, so there is no signal and nothing is written to the store.
        dnd.set(false);
        QCOMPARE(changed.count(), 0);
        QVERIFY(preferences.values.isEmpty());
        dnd.set(true);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(preferences.values.value(kDndKey), QVariant(true));

        // A store that fails keeps the new value for this run.
        preferences.failing = true;
        // The failed write does not reach the caller, and the signal is still sent, so the count
        // goes to 2.
        dnd.set(false);
        QCOMPARE(dnd.value(), false);
        QCOMPARE(changed.count(), 2);
    }

    // A value of the wrong type counts as missing. The string "false" gives the default true,
    // although QVariant would convert it to false; the bool false is respected. A null store gives
    // the default as well, but a failing one throws.
    void loadersGiveTheDefaultsForMissingOrForeignValues() {
        test::FakePreferences preferences;
        QCOMPARE(loadCloseToTrayPref(&preferences), true);
        QCOMPARE(loadDndPref(&preferences), false);
        QCOMPARE(trayHintShown(&preferences), false);
        preferences.values.insert(kCloseToTrayKey, QStringLiteral("false"));
        QCOMPARE(loadCloseToTrayPref(&preferences), true);
        preferences.values.insert(kCloseToTrayKey, false);
        QCOMPARE(loadCloseToTrayPref(&preferences), false);
        QCOMPARE(loadCloseToTrayPref(nullptr), true);
        // A store that cannot be read is the caller's to report (start-up writes its line).
        preferences.failing = true;
        QVERIFY_THROWS_EXCEPTION(platform::PreferencesError, loadCloseToTrayPref(&preferences));
    }
};

QTEST_GUILESS_MAIN(TestWindowController)
#include "test_window_controller.moc"
