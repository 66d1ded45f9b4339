// The settings screens offscreen against the stand-in server: the profile name and avatar are
// changed through the real screens; screenshots of the settings, profile and phone screens in
// both looks.
#include "core/router/app_router.h"
#include "core/theme/app_fonts.h"
#include "core/theme/theme_mode_provider.h"
#include "quick_helpers.h"
#include "root_screen_window.h"
#include "settings_fixture.h"

#include <QQmlEngine>
#include <QQuickItem>

using namespace veltro;
using namespace veltro::test;

class TestSettingsScreensUi : public QObject {
    Q_OBJECT

    std::unique_ptr<SettingsFixture> fx;
    RootScreenWindow ui;

private slots:
    void initTestCase() { loadAppFonts(); }
    void init() {
        fx = std::make_unique<SettingsFixture>();
        QVERIFY(fx->startSignedIn());
    }
    void cleanup() {
        ui.reset();
        fx.reset();
    }

    void changesNameAndAvatarThroughTheScreens() {
        QImage picture(1600, 1200, QImage::Format_RGB32);
        picture.fill(QColor(40, 160, 90));
        const QString source = fx->mediaDir.filePath(QStringLiteral("me.png"));
        QVERIFY(picture.save(source));
        fx->dialogs.answer = source;

        ui.show([this](QQmlEngine& engine) { fx->install(engine); }, {480, 900});
        fx->screens->router().push(QStringLiteral("/settings"));
        QVERIFY(ui.waitItem(QStringLiteral("settings_screen")));
        auto* subtitle = ui.waitItem(QStringLiteral("settings_profile_subtitle"));
        QVERIFY(subtitle);
        QCOMPARE(subtitle->property("text").toString(), QStringLiteral("@anna_k"));
        ui.click(QStringLiteral("settings_profile"));
        QVERIFY(ui.waitItem(QStringLiteral("profile_edit_screen")));

        auto* nameInput = ui.waitItem(QStringLiteral("field_name_input"));
        QVERIFY(nameInput);
        QCOMPARE(nameInput->property("text").toString(), QStringLiteral("Анна"));
        clickItem(*nameInput);
        QTRY_VERIFY(nameInput->hasActiveFocus());
        nameInput->setProperty("text", QString());
        typeText(ui.window(), QStringLiteral("Анна Аркадьевна"));

        ui.click(QStringLiteral("avatar_tap"));
        QTRY_VERIFY_WITH_TIMEOUT(fx->user().avatarKey.has_value(), 10000);
        auto* avatar = ui.waitItem(QStringLiteral("profile_avatar"));
        QTRY_COMPARE_WITH_TIMEOUT(avatar->property("avatarKey").toString(), *fx->user().avatarKey, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(avatar->property("showPicture").toBool(), 5000);  // the uploaded picture shows

        ui.click(QStringLiteral("save_profile"));
        QVERIFY(ui.waitItem(QStringLiteral("settings_screen")));
        QTRY_COMPARE_WITH_TIMEOUT(fx->user().name, QStringLiteral("Анна Аркадьевна"), 5000);
        // The server holds both.
        const User stored = awaitTask(fx->authApi->me());
        QCOMPARE(stored.name, QStringLiteral("Анна Аркадьевна"));
        QCOMPARE(stored.avatarKey, fx->user().avatarKey);
    }

    void screenshotsInBothLooks() {
        ui.show([this](QQmlEngine& engine) { fx->install(engine); }, {480, 900});
        for (const auto mode : {ThemeMode::Light, ThemeMode::Dark}) {
            fx->screens->themeMode().set(mode);
            const QString suffix = mode == ThemeMode::Light ? QStringLiteral("_light") : QStringLiteral("_dark");
            fx->screens->router().go(QStringLiteral("/chats"));
            fx->screens->router().push(QStringLiteral("/settings"));
            QVERIFY(ui.waitItem(QStringLiteral("settings_screen")));
            ui.shoot(QStringLiteral("settings") + suffix);
            fx->screens->router().push(QStringLiteral("/settings/profile"));
            QVERIFY(ui.waitItem(QStringLiteral("profile_edit_screen")));
            ui.shoot(QStringLiteral("profile") + suffix);
            fx->screens->router().pop();
            fx->screens->router().push(QStringLiteral("/settings/phone"));
            QVERIFY(ui.waitItem(QStringLiteral("phone_verify_screen")));
            ui.click(QStringLiteral("phone_request_code"));  // "+7" alone: the error line
            QVERIFY(ui.waitItem(QStringLiteral("phone_error")));
            ui.shoot(QStringLiteral("phone") + suffix);
        }
    }
};

QTEST_MAIN(TestSettingsScreensUi)
#include "test_settings_screens_ui.moc"
