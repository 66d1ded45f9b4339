// The settings screens by keyboard and the mouse's back button, offscreen against the stand-in
// server: Tab and Shift+Tab reach every control with a visible focus ring, Enter activates the
// focused control, Esc cancels a dialog, and Esc, Alt+Left and the back button go back.
#include "core/router/app_router.h"
#include "core/theme/app_fonts.h"
#include "core/theme/theme_mode_provider.h"
#include "quick_helpers.h"
#include "root_screen_window.h"
#include "settings_fixture.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

using namespace veltro;
using namespace veltro::test;

namespace {

// How a test asks to go back.
enum class BackInput { Escape, AltLeft, MouseBack };

}  // namespace

// Lets BackInput be stored in a data column and fetched again; it has to be at global scope for
// the macro's template specialisation.
Q_DECLARE_METATYPE(BackInput)

class TestSettingsKeyboardUi : public QObject {
    Q_OBJECT

    std::unique_ptr<SettingsFixture> fx;
    RootScreenWindow ui;

    // Shows `location` above the settings, or above the welcome screen once signed out.
    void showAt(const QString& location, QSize size = {480, 900}) {
        // Both sets of services come from the fixture, so fx must be signed in or at least started
        // through startSignedIn() before this runs: *fx->settings is dereferenced.
        ui.show(
            [this](QQmlEngine& engine) {
                fx->screens->install(engine);
                SettingsServices::install(engine, *fx->settings);
            },
            size);
        // The session's state chooses the page underneath, so a test that wants the signed-out
        // screens has to log out before calling showAt().
        if (!fx->auth->state().isAuthenticated()) {
            fx->screens->router().go(QStringLiteral("/welcome"));
            fx->screens->router().push(location);
            return;
        }
        // Builds the stack chats, settings, location, which the tests of going back walk down one
        // step at a time.
        fx->screens->router().go(QStringLiteral("/chats"));
        fx->screens->router().push(QStringLiteral("/settings"));
        // The settings are already on top; pushing them twice would make one step back land on the
        // same page.
        if (location != QLatin1String("/settings")) fx->screens->router().push(location);
    }
    // Gives an empty string when nothing has the focus, and also when the focused item has no
    // object name, so an unnamed focus stop shows up as a gap in the tab order.
    QString focusedKey() {
        QQuickItem* item = ui.window().activeFocusItem();
        return item ? item->objectName() : QString();
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(&ui.window(), key, modifiers);
    }
    // The keys that Tab visits from the current focus, `count` presses long.
    QStringList tabOrder(int count, Qt::Key key = Qt::Key_Tab) {
        QStringList keys;
        // The key is noted after each press, so the list leaves out the control that had the focus
        // at the start.
        for (int i = 0; i < count; ++i) {
            press(key);
            keys << focusedKey();
        }
        return keys;
    }
    // Changes the user held by the session, without going through the code request. Call it before
    // showAt() so that the phone screen opens with the number linked.
    void markPhoneVerified() {
        User user = fx->user();
        user.phoneVerified = true;
        user.phoneE164 = QStringLiteral("+79001234567");
        fx->auth->updateUser(user);
    }

private slots:
    void initTestCase() { loadAppFonts(); }
    // A new server, account and session for every data row, so a changed theme, switch or user
    // does not reach the next row. The signed-out rows log out again themselves.
    void init() {
        fx = std::make_unique<SettingsFixture>();
        QVERIFY(fx->startSignedIn());
    }
    // The window is closed before the services its engine uses are destroyed.
    void cleanup() {
        ui.reset();
        fx.reset();
    }

    void tabReachesEveryControlWithAFocusRing_data() {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QStringList>("controls");
        // The lists are exact and in visiting order. A control that takes the focus but is not
        // listed breaks the comparison, so a new one has to be added here at its place in the
        // round.
        QTest::newRow("settings") << true << "/settings"
                                  << "settings_screen"
                                  << QStringList{"back_button",
                                                 "settings_profile",
                                                 "theme_segment_light",
                                                 "theme_segment_dark",
                                                 "theme_segment_system",
                                                 "settings_check_updates",
                                                 "settings_push_diag",
                                                 "settings_close_to_tray",
                                                 "settings_autostart",
                                                 "settings_dnd",
                                                 "settings_phone",
                                                 "settings_change_password",
                                                 "settings_blocked_users",
                                                 "settings_logout",
                                                 "settings_delete_account",
                                                 "settings_privacy",
                                                 "settings_terms"};
        QTest::newRow("profile") << true << "/settings/profile"
                                 << "profile_edit_screen"
                                 << QStringList{"back_button",       "avatar_tap",
                                                "field_name_input",  "field_bio_input",
                                                "field_phone_input", "field_public_email_input",
                                                "save_profile"};
        QTest::newRow("phone") << true << "/settings/phone"
                               << "phone_verify_screen"
                               << QStringList{"back_button", "phone_input_input",
                                              "phone_request_code"};
        // With a single control, Tab has to come back to the same button each time instead of
        // losing the focus.
        QTest::newRow("blocked users") << true << "/settings/blocked"
                                       << "blocked_users_screen" << QStringList{"back_button"};
        QTest::newRow("sign-in") << false << "/login"
                                 << "login_screen"
                                 << QStringList{"back_button", "login_field_input",
                                                "password_field_input", "password_field_eye",
                                                "login_submit"};
        QTest::newRow("registration e-mail")
            << false << "/register/email"
            << "register_email_screen"
            << QStringList{"back_button", "email_field_input", "email_submit"};
        QTest::newRow("registration profile") << false << "/register/profile"
                                              << "register_profile_screen"
                                              << QStringList{"back_button",
                                                             "username_field_input",
                                                             "name_field_input",
                                                             "reg_password_field_input",
                                                             "reg_password_field_eye",
                                                             "terms_checkbox"};
    }
    void tabReachesEveryControlWithAFocusRing() {
        QFETCH(bool, signedIn);
        QFETCH(QString, location);
        QFETCH(QString, screen);
        QFETCH(QStringList, controls);
        // Finished before showAt(), which reads the session to decide what lies beneath the
        // screen.
        if (!signedIn) awaitTask(fx->auth->logout());
        showAt(location);
        QVERIFY(ui.waitItem(screen));
        // The number of presses follows from the list, so a row is extended by its controls alone.
        const int n = int(controls.size());

        // Tab goes round the controls in order and comes back to the first.
        const QStringList forward = tabOrder(n + 1);
        const int start = int(forward.indexOf(controls.first()));
        // The first control must turn up within n + 1 presses wherever the focus began. On failure
        // the message prints the keys that were visited.
        QVERIFY2(start >= 0, qPrintable(forward.join(u' ')));
        // Rotates the visited keys so that they begin with the first control. With A, B, C and the
        // focus on A at the start, forward is B, C, A, B and start is 2. The tail A, B plus the
        // two keys from index 1, C, A, gives A, B, C, A, cut to A, B, C. Index 0 is skipped
        // because a full round visits that key again at the end.
        QStringList round = (forward.mid(start) + forward.mid(1, start)).mid(0, n);
        QCOMPARE(round, controls);
        // Brings the focus back to the first control, so that the backward round has a known
        // start. The count bounds the loop to one round.
        for (int i = 0; i < n && focusedKey() != controls.first(); ++i) press(Qt::Key_Tab);
        QCOMPARE(focusedKey(), controls.first());
        // Shift+Tab goes round the other way.
        QStringList backward = tabOrder(n, Qt::Key_Backtab);
        // From A, Shift+Tab visits C, B, A; reversed, that must be the same list as forward.
        std::reverse(backward.begin(), backward.end());
        QCOMPARE(backward, controls);

        // Every control shows that it has the focus: a ring, or a text field's cursor.
        for (const QString& key : controls) {
            auto* control = findItem(ui.window(), key);
            QVERIFY2(control, qPrintable(key));
            while (focusedKey() != key) press(Qt::Key_Tab);
            // The key's ending decides what is checked. A name ending in _input stands for a text
            // field, which shows its cursor and has no ring to look for.
            if (key.endsWith(QLatin1String("_input"))) {
                QVERIFY2(control->property("cursorVisible").toBool(), qPrintable(key));
                continue;
            }
            // Other controls need an item named after them, such as settings_dnd_focus_ring. It
            // must be visible, not merely present, since a hidden ring is also found by name.
            auto* ring = findItem(ui.window(), key + QStringLiteral("_focus_ring"));
            QVERIFY2(ring && ring->isVisible(), qPrintable(key));
        }
    }

    void focusRingScreenshots() {
        // Two passes, a narrow window in the light look and a wide one in the dark, rather than
        // every combination.
        for (const auto& [size, mode] : {std::pair{QSize(420, 700), ThemeMode::Light},
                                         std::pair{QSize(1100, 700), ThemeMode::Dark}}) {
            fx->screens->themeMode().set(mode);
            showAt(QStringLiteral("/settings"), size);
            QVERIFY(ui.waitItem(QStringLiteral("settings_screen")));
            while (focusedKey() != QLatin1String("theme_segment_dark")) press(Qt::Key_Tab);
            // Gives names such as focus_segment_420_light and focus_tile_1100_dark, so the passes
            // do not overwrite each other's pictures.
            const QString suffix = QStringLiteral("_%1_%2")
                                       .arg(size.width())
                                       .arg(mode == ThemeMode::Dark ? "dark" : "light");
            ui.shoot(QStringLiteral("focus_segment") + suffix);
            // A click moves the focus without showing the ring.
            ui.click(QStringLiteral("theme_segment_light"));
            // The focus itself has to move with the click; only its ring stays hidden. Both
            // segments are checked, as the ring of the one left by the click must go as well.
            QCOMPARE(focusedKey(), QStringLiteral("theme_segment_light"));
            QVERIFY(!findItem(ui.window(), QStringLiteral("theme_segment_light_focus_ring"))
                         ->isVisible());
            QVERIFY(!findItem(ui.window(), QStringLiteral("theme_segment_dark_focus_ring"))
                         ->isVisible());
            // The click was on the light segment, which selects a theme, so the look of this pass
            // is set again before the second picture.
            fx->screens->themeMode().set(mode);
            while (focusedKey() != QLatin1String("settings_blocked_users")) press(Qt::Key_Tab);
            ui.shoot(QStringLiteral("focus_tile") + suffix);
        }
    }

    void enterAndSpaceActivateTheFocusedControl_data() {
        QTest::addColumn<int>("key");
        // Return and Enter are different keys to Qt, the second being the one on the number pad,
        // so each has its own row.
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }
    void enterAndSpaceActivateTheFocusedControl() {
        QFETCH(int, key);
        showAt(QStringLiteral("/settings"));
        QVERIFY(ui.waitItem(QStringLiteral("settings_screen")));
        // A theme segment, a switch and a tile that opens a page.
        while (focusedKey() != QLatin1String("theme_segment_dark")) press(Qt::Key_Tab);
        press(Qt::Key(key));
        // Retried, because the change may need a few turns of the event loop to arrive.
        QTRY_COMPARE(fx->screens->themeMode().mode(), ThemeMode::Dark);
        // The value is read first and compared with its opposite, so the check does not depend on
        // how the switch starts.
        const bool dnd = fx->dnd->value();
        while (focusedKey() != QLatin1String("settings_dnd")) press(Qt::Key_Tab);
        press(Qt::Key(key));
        QTRY_COMPARE(fx->dnd->value(), !dnd);
        while (focusedKey() != QLatin1String("settings_blocked_users")) press(Qt::Key_Tab);
        press(Qt::Key(key));
        // The last step leaves the settings, so it has to come after the segment and the switch.
        QTRY_COMPARE(fx->screens->router().path(), QStringLiteral("/settings/blocked"));
    }

    void escapeCancelsEachDialog_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("field");
        QTest::newRow("change password") << "/settings"
                                         << "settings_change_password"
                                         << "change_password_dialog"
                                         << "current_password_field_input";
        QTest::newRow("delete account") << "/settings"
                                        << "settings_delete_account"
                                        << "delete_account_dialog"
                                        << "delete_password_field_input";
        // An empty field name means that there is no text to type in this dialog.
        QTest::newRow("unlink phone") << "/settings/phone"
                                      << "phone_unlink"
                                      << "phone_unlink_dialog"
                                      << "";
    }
    void escapeCancelsEachDialog() {
        QFETCH(QString, location);
        QFETCH(QString, opener);
        QFETCH(QString, dialog);
        QFETCH(QString, field);
        // Every row gets the verified phone: the unlink row needs it to open its dialog, and the
        // check after Esc needs it to show that the phone is still linked.
        markPhoneVerified();
        showAt(location);
        ui.click(opener);
        auto* content = ui.waitItem(dialog);
        QVERIFY(content);
        // This is the account's right password. If Esc submitted the form instead of cancelling
        // it, the action could really succeed, and the checks below would notice a lost session or
        // account.
        if (!field.isEmpty()) ui.typeInto(field, QStringLiteral("secret-pass"));

        // Tab stays inside the dialog.
        const QStringList inside = tabOrder(6);
        // Six presses are taken, and each stop is checked, so a focus that leaves the dialog for a
        // moment and returns is caught too.
        for (const QString& key : inside) {
            auto* item = findItem(ui.window(), key);
            bool within = false;
            // Climbs from the focused item towards the root until it meets the dialog; the dialog
            // itself counts as inside. An item that is not found leaves within false and fails the
            // check.
            for (auto* p = item; p && !within; p = p->parentItem()) within = p == content;
            QVERIFY2(within, qPrintable(key + QStringLiteral(" is outside ") + inside.join(u' ')));
        }

        press(Qt::Key_Escape);
        // A closed dialog may be removed or only hidden, and both count. It is looked up anew each
        // time, since an earlier pointer could refer to a deleted item.
        QTRY_VERIFY(!findItem(ui.window(), dialog) || !findItem(ui.window(), dialog)->isVisible());
        QCOMPARE(fx->screens->router().path(), location);  // Esc closed the dialog, not the screen
        // Neither the session nor the linked phone may have changed through the cancelled dialog.
        QVERIFY(fx->auth->state().isAuthenticated());
        QVERIFY(fx->user().phoneVerified);
        // The account is still there.
        const User stored = awaitTask(fx->authApi->me());
        // The stored user was just fetched through the API, so this checks the server's account
        // and not only the session's copy.
        QCOMPARE(stored.id, fx->user().id);

        // The cancel action does the same, reached by Tab and taken by Enter.
        ui.click(opener);
        // Opening the dialog a second time also shows that Esc left the opener usable.
        QVERIFY(ui.waitItem(dialog));
        while (focusedKey() != dialog + QStringLiteral("_cancel")) press(Qt::Key_Tab);
        press(Qt::Key_Return);
        // The cancel button had the focus, so Return must press it and not submit the form.
        QTRY_VERIFY(!findItem(ui.window(), dialog) || !findItem(ui.window(), dialog)->isVisible());
        QCOMPARE(fx->screens->router().path(), location);
    }

    void backByKeysAndTheMouse_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<BackInput>("input");
        // Each of the three pages is combined with each way back, giving nine rows such as
        // "/settings/phone Esc".
        const QList<std::pair<const char*, const char*>> screens{
            {"/settings/blocked", "blocked_users_screen"},
            {"/settings/profile", "profile_edit_screen"},
            {"/settings/phone", "phone_verify_screen"}};
        for (const auto& [location, screen] : screens) {
            QTest::addRow("%s Esc", location) << location << screen << BackInput::Escape;
            QTest::addRow("%s Alt+Left", location) << location << screen << BackInput::AltLeft;
            QTest::addRow("%s mouse back", location) << location << screen << BackInput::MouseBack;
        }
    }
    void backByKeysAndTheMouse() {
        QFETCH(QString, location);
        QFETCH(QString, screen);
        QFETCH(BackInput, input);
        showAt(location);
        QVERIFY(ui.waitItem(screen));
        // Puts the focus into a text field with an unsaved change. Esc and Alt+Left must still
        // reach the page rather than end in the field, and the page must close without stopping at
        // a question.
        if (location == QLatin1String("/settings/profile"))
            ui.typeInto(QStringLiteral("field_bio_input"), QStringLiteral("x"));
        switch (input) {
            case BackInput::Escape:
                press(Qt::Key_Escape);
                break;
            case BackInput::AltLeft:
                press(Qt::Key_Left, Qt::AltModifier);
                break;
            // The braces give the case its own scope, which its local variables need inside a
            // switch.
            case BackInput::MouseBack: {
                QQuickItem* screenItem = findItem(ui.window(), screen);
                // The middle of the page, mapped to window coordinates, is away from the back
                // button in the header, so the mouse button has to work anywhere on the page and
                // not just there.
                const QPoint middle =
                    screenItem
                        ->mapToScene(QPointF(screenItem->width() / 2, screenItem->height() / 2))
                        .toPoint();
                QTest::mouseClick(&ui.window(), Qt::BackButton, Qt::NoModifier, middle);
                break;
            }
        }
        // One input takes exactly one step: landing on /chats here would mean that it was handled
        // twice.
        QTRY_COMPARE(fx->screens->router().path(), QStringLiteral("/settings"));
        QVERIFY(ui.waitItem(QStringLiteral("settings_screen")));
        // On the settings screen the same goes back to the chats.
        press(Qt::Key_Escape);
        // Esc is used here for every row, whichever input brought the test back to the settings.
        QTRY_COMPARE(fx->screens->router().path(), QStringLiteral("/chats"));
    }

    void theBlockedUsersPageHasItsBackButton() {
        showAt(QStringLiteral("/settings/blocked"));
        QVERIFY(ui.waitItem(QStringLiteral("blocked_users_screen")));
        // The button on the page itself, by an ordinary click, in contrast to the mouse's back
        // button above.
        ui.click(QStringLiteral("back_button"));
        QTRY_COMPARE(fx->screens->router().path(), QStringLiteral("/settings"));
    }

    void escapeClosesThePushDiagnosticsPage() {
        showAt(QStringLiteral("/settings"));
        ui.click(QStringLiteral("settings_push_diag"));
        QVERIFY(ui.waitItem(QStringLiteral("push_diagnostics_screen")));
        press(Qt::Key_Escape);
        // Unlike the dialogs, this page has to be gone from the window; being hidden is not
        // enough.
        QTRY_VERIFY(!findItem(ui.window(), QStringLiteral("push_diagnostics_screen")));
        // On the settings screen Esc leads to the chats, so an unchanged path shows that the press
        // closed the page on top and went no further.
        QCOMPARE(fx->screens->router().path(), QStringLiteral("/settings"));
        ui.click(QStringLiteral("settings_push_diag"));
        QVERIFY(ui.waitItem(QStringLiteral("push_diagnostics_screen")));
        // The page is opened a second time for the mouse. The point lies inside the default 480 x
        // 900 window, over the open page.
        QTest::mouseClick(&ui.window(), Qt::BackButton, Qt::NoModifier, QPoint(200, 300));
        QTRY_VERIFY(!findItem(ui.window(), QStringLiteral("push_diagnostics_screen")));
        QCOMPARE(fx->screens->router().path(), QStringLiteral("/settings"));
    }
};

QTEST_MAIN(TestSettingsKeyboardUi)
#include "test_settings_keyboard_ui.moc"
