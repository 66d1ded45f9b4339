// Every text of the built screens, hints, labels and error lines included, stands out from what
// it is drawn on by at least 4.5 : 1 in both looks; measured on the screens offscreen against the
// stand-in server, signed out (sign-in and registration) and signed in (settings and dialogs).
#include "core/router/app_router.h"
#include "core/theme/app_fonts.h"
#include "core/theme/theme_mode_provider.h"
#include "quick_helpers.h"
#include "root_screen_window.h"
#include "settings_fixture.h"
#include "text_contrast.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

using namespace veltro;
using namespace veltro::test;

namespace {

// What brings a screen into the state to measure, after the router shows its location.
enum class Setup {
    None,
    EmptySubmit,     // submit the empty form: the error lines show
    EmptyPhone,      // clear the number: its hint shows
    CodeSent,        // ask for a code: the code view with its hint and check box
    CheckedBox,      // ask for a code and tick the box
    Linked,          // a verified phone
    ChangePassword,  // the dialog over the settings
    DeleteAccount,
    UpdatePrompt,
};

}  // namespace

// Lets Setup travel through a test data column. The macro specialises a template of Qt's global
// namespace, so it has to stand outside the unnamed namespace above.
Q_DECLARE_METATYPE(Setup)

class TestScreensContrastUi : public QObject {
    Q_OBJECT

    std::unique_ptr<SettingsFixture> fx;
    RootScreenWindow ui;

private slots:
    void initTestCase() { loadAppFonts(); }
    // The window goes first: its QML engine has the fixture's screen services installed and must
    // not outlive them.
    void cleanup() {
        ui.reset();
        fx.reset();
    }

    void textsReachTheContrastOfBodyText_data() {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<int>("theme");
        // Plain strings keep the table readable; QTest turns them into QString when they are
        // streamed into a QString column.
        struct Row {
            const char* name;
            bool signedIn;
            const char* location;
            const char* screen;
            Setup setup;
        };
        const Row rows[] = {
            {"welcome", false, "/welcome", "welcome_screen", Setup::None},
            {"sign-in errors", false, "/login", "login_screen", Setup::EmptySubmit},
            {"registration e-mail", false, "/register/email", "register_email_screen",
             Setup::EmptySubmit},
            {"registration code", false, "/register/code", "register_code_screen", Setup::None},
            {"registration profile", false, "/register/profile", "register_profile_screen",
             Setup::None},
            {"settings", true, "/settings", "settings_screen", Setup::None},
            {"profile", true, "/settings/profile", "profile_edit_screen", Setup::None},
            {"phone hint", true, "/settings/phone", "phone_verify_screen", Setup::EmptyPhone},
            {"phone code", true, "/settings/phone", "phone_verify_screen", Setup::CodeSent},
            {"phone code ticked", true, "/settings/phone", "phone_verify_screen",
             Setup::CheckedBox},
            {"phone linked", true, "/settings/phone", "phone_verify_screen", Setup::Linked},
            {"change password", true, "/settings", "settings_screen", Setup::ChangePassword},
            {"delete account", true, "/settings", "settings_screen", Setup::DeleteAccount},
            {"update prompt", true, "/settings", "settings_screen", Setup::UpdatePrompt},
        };
        // Each row runs in both looks, so the 14 rows become 28 tests, named for example "phone
        // code dark". The name also becomes part of the screenshot's file name.
        for (const Row& row : rows) {
            for (const auto mode : {ThemeMode::Light, ThemeMode::Dark}) {
                QTest::addRow("%s %s", row.name, mode == ThemeMode::Light ? "light" : "dark")
                    << row.signedIn << row.location << row.screen << row.setup << int(mode);
            }
        }
    }
    void textsReachTheContrastOfBodyText() {
        QFETCH(bool, signedIn);
        QFETCH(QString, location);
        QFETCH(QString, screen);
        QFETCH(Setup, setup);
        QFETCH(int, theme);
        fx = std::make_unique<SettingsFixture>();
        // Signed-out rows use the plain start(), which creates no account and leaves fx->settings
        // null.
        QVERIFY(signedIn ? fx->startSignedIn() : fx->start());
        // Done before the window is shown, so the phone screen already opens with a verified
        // number. The session's user is const, so a copy is changed and handed back.
        if (setup == Setup::Linked) {
            User user = fx->user();
            user.phoneVerified = true;
            user.phoneE164 = QStringLiteral("+79001234567");
            fx->auth->updateUser(user);
        }
        // A signed-in row starts from the fixture's services and a signed-out one from empty
        // members; both then get the same update check.
        SettingsServices::Members members =
            fx->settings ? fx->settings->members() : SettingsServices::Members{};
        // Always reports a fixed newer release, so the prompt opens with a version and notes to
        // measure and without asking a real update source. The lambda captures nothing, so its
        // coroutine holds no reference to this function's locals.
        members.checkUpdates = []() -> QCoro::Task<UpdateStatus> {
            UpdateManifest manifest;
            manifest.version = QStringLiteral("2.4.0");
            manifest.notes = QStringLiteral("Быстрее поиск");
            co_return UpdateAvailable{
                manifest, PlatformRelease{42, QStringLiteral("https://example.test/setup.exe")}};
        };
        SettingsServices settings(members);
        fx->screens->themeMode().set(ThemeMode(theme));
        ui.show(
            [&](QQmlEngine& engine) {
                fx->screens->install(engine);
                SettingsServices::install(engine, settings);
            },
            {480, 900});
        if (signedIn) {
            // The chats go underneath first, so the screen is measured as it looks when opened
            // from somewhere, not as the first page.
            fx->screens->router().go(QStringLiteral("/chats"));
            fx->screens->router().push(location);
        } else {
            fx->screens->router().go(QStringLiteral("/welcome"));
            // The welcome screen is already the base and must not be pushed on top of itself.
            if (location != QLatin1String("/welcome")) fx->screens->router().push(location);
        }
        QVERIFY(ui.waitItem(screen));

        switch (setup) {
            case Setup::None:
            case Setup::Linked:
                break;
            // Only the sign-in and e-mail rows use this state. Any location other than /login
            // clicks the e-mail form's button, so another form needs a case of its own.
            case Setup::EmptySubmit:
                ui.click(location == QLatin1String("/login") ? QStringLiteral("login_submit")
                                                             : QStringLiteral("email_submit"));
                // A fixed pause, since no single item is named here that could be waited for when
                // the error lines appear.
                QTest::qWait(100);
                break;
            case Setup::EmptyPhone:
                // Setting the property empties the field whatever it holds, with no need to know
                // how many characters to delete.
                ui.waitItem(QStringLiteral("phone_input_input"))->setProperty("text", QString());
                break;
            case Setup::CodeSent:
            case Setup::CheckedBox:
                // The number is typed without a country prefix. The code field appears only after
                // the request has been answered, so waiting for it covers the round trip.
                ui.typeInto(QStringLiteral("phone_input_input"), QStringLiteral("9001234567"));
                ui.click(QStringLiteral("phone_request_code"));
                QVERIFY(ui.waitItem(QStringLiteral("phone_code_input")));
                if (setup == Setup::CheckedBox) {
                    auto* box = ui.waitItem(QStringLiteral("phone_discoverable_check"));
                    // The box may start ticked or not. A ticked one is first cleared, so the
                    // second click always ends in the ticked state and the tick is drawn through a
                    // real click.
                    if (box->property("checked").toBool()) clickItem(*box);
                    clickItem(*box);
                    QTRY_VERIFY(box->property("checked").toBool());
                }
                break;
            // The three dialog states wait for the dialog itself, because the settings screen
            // beneath was already found above and would say nothing about it.
            case Setup::ChangePassword:
                ui.click(QStringLiteral("settings_change_password"));
                QVERIFY(ui.waitItem(QStringLiteral("change_password_dialog")));
                break;
            case Setup::DeleteAccount:
                ui.click(QStringLiteral("settings_delete_account"));
                QVERIFY(ui.waitItem(QStringLiteral("delete_account_dialog")));
                break;
            case Setup::UpdatePrompt:
                ui.click(QStringLiteral("settings_check_updates"));
                QVERIFY(ui.waitItem(QStringLiteral("update_dialog")));
                break;
        }
        QTest::qWait(300);  // the theme's colour change and the bottom bar settle
        // Taken before the check, so a failing row leaves its picture too. "phone code dark"
        // becomes contrast_phone_code_dark.
        ui.shoot(QStringLiteral("contrast_") +
                 QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'));

        // The initials keep the white on the avatar colour that their design fixes.
        const QList<TextContrast> texts =
            measureTextContrast(ui.window(), {QStringLiteral("avatar_initials")});
        // Guards against an empty pass: if the measurement found no texts, there would be no
        // failures either.
        QVERIFY(texts.size() >= 3);
        QStringList failures;
        for (const TextContrast& t : texts) {
            // Exactly 4.5 passes. Failures are collected instead of stopping at the first, so one
            // run names every weak text of the screen with its two colours. The printed ratio is
            // rounded, so 4.497 is listed as 4.50 although it fails.
            if (t.ratio < 4.5)
                failures << QStringLiteral("\"%1\" (%2): %3 on %4 = %5:1")
                                .arg(t.text.left(40), t.key, t.foreground.name(),
                                     t.background.name())
                                .arg(t.ratio, 0, 'f', 2);
        }
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QStringLiteral("\n"))));
    }
};

QTEST_MAIN(TestScreensContrastUi)
#include "test_screens_contrast_ui.moc"
