// The sign-in and registration screens, driven through their keys offscreen against the
// stand-in server; also saves screenshots of them in both looks.
#include "await_task.h"
#include "core/async/start_detached.h"
#include "core/router/app_router.h"
#include "core/theme/app_fonts.h"
#include "core/theme/theme_controller.h"
#include "core/theme/theme_mode_provider.h"
#include "quick_helpers.h"
#include "root_screen_window.h"
#include "screens_fixture.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>

using namespace veltro;
using namespace veltro::test;

// The fixture is new for each slot, while the window helper is one member that is emptied between
// slots. Items are found by name, so renaming one in the QML breaks these slots.
class TestAuthScreensUi : public QObject {
    Q_OBJECT

    std::unique_ptr<ScreensFixture> fx;
    RootScreenWindow ui;

private slots:
    // Runs once, before any window is shown.
    void initTestCase() { loadAppFonts(); }

    void init() {
        fx = std::make_unique<ScreensFixture>();
        QVERIFY(fx->start());
    }

    void cleanup() {
        // The window goes first: its QML uses services owned by the fixture, which must still
        // exist while the items are torn down.
        ui.reset();
        fx.reset();
    }

    void registersSignsOutAndSignsInAgain() {
        ui.show([this](QQmlEngine& engine) { fx->screens->install(engine); }, {480, 800});
        // The splash stays up until the session is known, so it is checked before the bootstrap
        // runs.
        QVERIFY(ui.waitItem(QStringLiteral("splash_screen")));
        co_bootstrap();
        QVERIFY(ui.waitItem(QStringLiteral("welcome_screen")));

        ui.click(QStringLiteral("welcome_register"));
        QVERIFY(ui.waitItem(QStringLiteral("register_email_screen")));
        // Typed with spaces on both sides. The code screen below shows the address without them.
        ui.typeInto(QStringLiteral("email_field_input"), QStringLiteral("  anna@example.test "));
        ui.click(QStringLiteral("email_submit"));
        QVERIFY(ui.waitItem(QStringLiteral("register_code_screen")));
        QCOMPARE(findItem(ui.window(), QStringLiteral("code_sent_to"))->property("text").toString(),
                 QStringLiteral("Код отправлен на anna@example.test"));
        // The countdown starts with the screen itself, so the resend button is disabled on
        // arrival.
        QCOMPARE(findItem(ui.window(), QStringLiteral("code_resend"))->property("enabled").toBool(),
                 false);

        const QString code = fx->server.lastEmailCode(QStringLiteral("anna@example.test"));
        QCOMPARE(code.size(), 6);
        // Letters are dropped; the sixth digit submits without the button.
        auto* input = ui.waitItem(QStringLiteral("code_input"));
        // Guards the dereference below, as the item may not have appeared in time.
        QVERIFY(input);
        // The keys go to the window and not to an item, so the input must have the focus before
        // anything is typed.
        QTRY_VERIFY(input->hasActiveFocus());
        typeText(ui.window(), QStringLiteral("x") + code);
        QVERIFY(ui.waitItem(QStringLiteral("register_profile_screen")));

        // The pointer is kept while the form is filled in, so the same button can be seen going
        // from disabled to enabled.
        auto* submit = ui.waitItem(QStringLiteral("profile_submit"));
        QVERIFY(!submit->isEnabled());
        ui.typeInto(QStringLiteral("username_field_input"), QStringLiteral("anna_k"));
        ui.typeInto(QStringLiteral("name_field_input"), QStringLiteral("Анна Каренина"));
        ui.typeInto(QStringLiteral("reg_password_field_input"), QStringLiteral("secret-pass"));
        ui.click(QStringLiteral("terms_checkbox"));
        // Retried, because the button may become enabled only after the events of the click have
        // been processed.
        QTRY_VERIFY(submit->isEnabled());
        clickItem(*submit);
        QVERIFY(ui.waitItem(QStringLiteral("chat_shell")));
        QVERIFY(ui.waitItem(QStringLiteral("empty_right_panel")));
        QCOMPARE(fx->screens->router().path(), QStringLiteral("/chats"));
        QVERIFY(fx->auth->state().isAuthenticated());

        // Sign out: the router returns to the welcome screen by itself.
        QSignalSpy signedOut(fx->auth.get(), &AuthController::stateChanged);
        // Started without waiting for it. The change of screen checked below is what shows that it
        // finished.
        startDetached(fx->auth->logout());
        QVERIFY(ui.waitItem(QStringLiteral("welcome_screen")));

        ui.click(QStringLiteral("welcome_login"));
        QVERIFY(ui.waitItem(QStringLiteral("login_screen")));
        ui.typeInto(QStringLiteral("password_field_input"), QStringLiteral("wrong-pass"));
        // The spaces around the login are dropped before sending, so the later attempt succeeds
        // without retyping it.
        ui.typeInto(QStringLiteral("login_field_input"), QStringLiteral(" anna_k "));
        ui.click(QStringLiteral("login_submit"));
        auto* error = findItem(ui.window(), QStringLiteral("login_error"));
        // The text changes only when the server has answered, so it is polled for up to 5 s.
        QTRY_COMPARE_WITH_TIMEOUT(error->property("text").toString(),
                                  QStringLiteral("Неверный логин или пароль"), 5000);
        auto* password = ui.waitItem(QStringLiteral("password_field_input"));
        clickItem(*password);
        QTRY_VERIFY(password->hasActiveFocus());
        // Emptied first, because typed keys would be added to the wrong password still in the
        // field.
        password->setProperty("text", QString());
        typeText(ui.window(), QStringLiteral("secret-pass"));
        ui.click(QStringLiteral("login_submit"));
        QVERIFY(ui.waitItem(QStringLiteral("chat_shell")));
        QCOMPARE(fx->auth->state().user()->username, QStringLiteral("anna_k"));
    }

    void screenshotsInBothLooks() {
        ui.show([this](QQmlEngine& engine) { fx->screens->install(engine); }, {1200, 800});
        co_bootstrap();
        QVERIFY(ui.waitItem(QStringLiteral("welcome_screen")));
        // Four passes, two sizes in two looks. With the limit of 900, width 1200 is named wide and
        // 420 narrow, which gives names such as welcome_wide_light and welcome_narrow_dark.
        for (const QSize size : {QSize(1200, 800), QSize(420, 800)}) {
            for (const auto mode : {ThemeMode::Light, ThemeMode::Dark}) {
                ui.window().resize(size);
                fx->screens->themeMode().set(mode);
                const QString suffix =
                    QStringLiteral("_%1_%2").arg(size.width() >= 900 ? "wide" : "narrow",
                                                 mode == ThemeMode::Light ? "light" : "dark");
                // Each pass returns to the welcome screen, since the one before it ended on the
                // profile step.
                fx->screens->router().go(QStringLiteral("/welcome"));
                QVERIFY(ui.waitItem(QStringLiteral("welcome_screen")));
                ui.shoot(QStringLiteral("welcome") + suffix);

                fx->screens->router().push(QStringLiteral("/login"));
                QVERIFY(ui.waitItem(QStringLiteral("login_screen")));
                ui.click(QStringLiteral("login_submit"));  // shows the field messages
                ui.shoot(QStringLiteral("login") + suffix);

                fx->screens->router().go(QStringLiteral("/welcome"));
                fx->screens->router().push(QStringLiteral("/register/email"));
                QVERIFY(ui.waitItem(QStringLiteral("register_email_screen")));
                ui.shoot(QStringLiteral("register_email") + suffix);

                // Opened by its route with no code requested, so the shot is about the layout and
                // not about a running registration.
                fx->screens->router().push(QStringLiteral("/register/code"));
                QVERIFY(ui.waitItem(QStringLiteral("register_code_screen")));
                ui.shoot(QStringLiteral("register_code") + suffix);

                fx->screens->router().push(QStringLiteral("/register/profile"));
                QVERIFY(ui.waitItem(QStringLiteral("register_profile_screen")));
                // The terms come first, because the submit button stays disabled until they are
                // accepted.
                ui.click(QStringLiteral("terms_checkbox"));
                ui.click(QStringLiteral("profile_submit"));
                ui.shoot(QStringLiteral("register_profile") + suffix);
            }
        }
    }

    // The lock screen after a refused verification: the tile with its lock, the fingerprint button.
    void lockScreenShots() {
        // A fixture of its own, signed in with the lock on; the signed-out one from init() is not
        // shown here.
        ScreensFixture locked;
        locked.lockEnabled = true;
        locked.biometrics->available = true;
        locked.biometrics->accept = false;
        QVERIFY(locked.start());
        locked.server.createAccount("lena@example.test", "lena", "password1", "Лена");
        // Signed in before the window is shown, so that its first screen is already the lock
        // screen.
        awaitTask(locked.auth->login("lena", "password1"));
        ui.show([&locked](QQmlEngine& engine) { locked.screens->install(engine); }, {1200, 800});
        QVERIFY(ui.waitItem(QStringLiteral("lock_screen")));
        // Waits for the button to be enabled, so no shot catches it in its disabled state.
        QTRY_VERIFY(ui.waitItem(QStringLiteral("lock_unlock"))->isEnabled());
        for (const QSize size : {QSize(1200, 800), QSize(420, 800)}) {
            for (const auto mode : {ThemeMode::Light, ThemeMode::Dark}) {
                ui.window().resize(size);
                locked.screens->themeMode().set(mode);
                ui.shoot(QStringLiteral("lock_%1_%2")
                             .arg(size.width() >= 900 ? "wide" : "narrow",
                                  mode == ThemeMode::Light ? "light" : "dark"));
            }
        }
        // Cannot be left to cleanup(): the local fixture is destroyed when this slot returns, and
        // the window still uses its services.
        ui.reset();
    }

private:
    // An ordinary blocking function despite its prefix. It starts the bootstrap and runs the event
    // loop until the flag is set, so callers need not await it.
    void co_bootstrap() {
        bool done = false;
        // The pointers are passed as parameters because the coroutine frame copies them; captures
        // would be lost together with the temporary lambda.
        startDetached([](AuthController* auth, bool* flag) -> QCoro::Task<void> {
            co_await auth->bootstrap();
            *flag = true;
        }(fx->auth.get(), &done));
        QTRY_VERIFY(done);
    }
};

QTEST_MAIN(TestAuthScreensUi)
#include "test_auth_screens_ui.moc"
