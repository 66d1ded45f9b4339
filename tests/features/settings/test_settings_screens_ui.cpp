// The settings screens offscreen against the stand-in server: the profile name and avatar are
// changed through the real screens; screenshots of the settings, profile and phone screens in
// both looks.
#include "core/router/app_router.h"
#include "core/theme/app_fonts.h"
#include "core/theme/theme_mode_provider.h"
#include "quick_helpers.h"
#include "settings_fixture.h"

#include <QDir>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

using namespace veltro;
using namespace veltro::test;

class TestSettingsScreensUi : public QObject {
    Q_OBJECT

    std::unique_ptr<SettingsFixture> fx;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QQuickItem> root;

    void showRoot() {
        engine = std::make_unique<QQmlEngine>();
        fx->screens->install(*engine);
        SettingsServices::install(*engine, *fx->settings);
        QQmlComponent component(engine.get(), QUrl(QStringLiteral("qrc:/Veltro/main/Root.qml")));
        root.reset(qobject_cast<QQuickItem*>(component.create()));
        QVERIFY2(root, qPrintable(component.errorString()));
        window = std::make_unique<QQuickWindow>();
        window->resize(480, 900);
        root->setParentItem(window->contentItem());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    QQuickItem* waitItem(const QString& key) {
        QQuickItem* item = nullptr;
        (void)QTest::qWaitFor([&] { return (item = findItem(*window, key)) && item->isVisible(); }, 5000);
        return item;
    }

    void click(const QString& key) {
        auto* item = waitItem(key);
        QVERIFY2(item, qPrintable(key));
        clickItem(*item);
    }

    void shoot(const QString& name) {
        QTest::qWait(50);
        const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
        QDir().mkpath(dir);
        const QImage image = window->grabWindow();
        QVERIFY(!image.isNull());
        QVERIFY(image.save(dir + QStringLiteral("/") + name + QStringLiteral(".png")));
    }

private slots:
    void initTestCase() { loadAppFonts(); }
    void init() {
        fx = std::make_unique<SettingsFixture>();
        QVERIFY(fx->startSignedIn());
    }
    void cleanup() {
        root.reset();
        window.reset();
        engine.reset();
        fx.reset();
    }

    void changesNameAndAvatarThroughTheScreens() {
        QImage picture(1600, 1200, QImage::Format_RGB32);
        picture.fill(QColor(40, 160, 90));
        const QString source = fx->mediaDir.filePath(QStringLiteral("me.png"));
        QVERIFY(picture.save(source));
        fx->dialogs.answer = source;

        showRoot();
        fx->screens->router().push(QStringLiteral("/settings"));
        QVERIFY(waitItem(QStringLiteral("settings_screen")));
        auto* subtitle = waitItem(QStringLiteral("settings_profile_subtitle"));
        QVERIFY(subtitle);
        QCOMPARE(subtitle->property("text").toString(), QStringLiteral("@anna_k"));
        click(QStringLiteral("settings_profile"));
        QVERIFY(waitItem(QStringLiteral("profile_edit_screen")));

        auto* nameInput = waitItem(QStringLiteral("field_name_input"));
        QVERIFY(nameInput);
        QCOMPARE(nameInput->property("text").toString(), QStringLiteral("Анна"));
        clickItem(*nameInput);
        QTRY_VERIFY(nameInput->hasActiveFocus());
        nameInput->setProperty("text", QString());
        typeText(*window, QStringLiteral("Анна Аркадьевна"));

        click(QStringLiteral("avatar_tap"));
        QTRY_VERIFY_WITH_TIMEOUT(fx->user().avatarKey.has_value(), 10000);
        auto* avatar = waitItem(QStringLiteral("profile_avatar"));
        QTRY_COMPARE_WITH_TIMEOUT(avatar->property("avatarKey").toString(), *fx->user().avatarKey, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(avatar->property("showPicture").toBool(), 5000);  // the uploaded picture shows

        click(QStringLiteral("save_profile"));
        QVERIFY(waitItem(QStringLiteral("settings_screen")));
        QTRY_COMPARE_WITH_TIMEOUT(fx->user().name, QStringLiteral("Анна Аркадьевна"), 5000);
        // The server holds both.
        const User stored = awaitTask(fx->authApi->me());
        QCOMPARE(stored.name, QStringLiteral("Анна Аркадьевна"));
        QCOMPARE(stored.avatarKey, fx->user().avatarKey);
    }

    void screenshotsInBothLooks() {
        showRoot();
        for (const auto mode : {ThemeMode::Light, ThemeMode::Dark}) {
            fx->screens->themeMode().set(mode);
            const QString suffix = mode == ThemeMode::Light ? QStringLiteral("_light") : QStringLiteral("_dark");
            fx->screens->router().go(QStringLiteral("/chats"));
            fx->screens->router().push(QStringLiteral("/settings"));
            QVERIFY(waitItem(QStringLiteral("settings_screen")));
            shoot(QStringLiteral("settings") + suffix);
            fx->screens->router().push(QStringLiteral("/settings/profile"));
            QVERIFY(waitItem(QStringLiteral("profile_edit_screen")));
            shoot(QStringLiteral("profile") + suffix);
            fx->screens->router().pop();
            fx->screens->router().push(QStringLiteral("/settings/phone"));
            QVERIFY(waitItem(QStringLiteral("phone_verify_screen")));
            click(QStringLiteral("phone_request_code"));  // "+7" alone: the error line
            QVERIFY(waitItem(QStringLiteral("phone_error")));
            shoot(QStringLiteral("phone") + suffix);
        }
    }
};

QTEST_MAIN(TestSettingsScreensUi)
#include "test_settings_screens_ui.moc"
