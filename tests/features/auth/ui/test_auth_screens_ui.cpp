// The sign-in and registration screens, driven through their keys offscreen against the
// stand-in server; also saves screenshots of them in both looks.
#include "core/async/start_detached.h"
#include "core/router/app_router.h"
#include "core/theme/app_fonts.h"
#include "core/theme/theme_controller.h"
#include "core/theme/theme_mode_provider.h"
#include "quick_helpers.h"
#include "screens_fixture.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>

using namespace veltro;
using namespace veltro::test;

class TestAuthScreensUi : public QObject {
    Q_OBJECT

    std::unique_ptr<ScreensFixture> fx;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QQuickItem> root;

    void showRoot() {
        engine = std::make_unique<QQmlEngine>();
        fx->screens->install(*engine);
        QQmlComponent component(engine.get(), QUrl(QStringLiteral("qrc:/Veltro/main/Root.qml")));
        root.reset(qobject_cast<QQuickItem*>(component.create()));
        QVERIFY2(root, qPrintable(component.errorString()));
        window = std::make_unique<QQuickWindow>();
        window->resize(480, 800);
        root->setParentItem(window->contentItem());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    // Waits until the item with `key` is on screen.
    QQuickItem* waitItem(const QString& key) {
        QQuickItem* item = nullptr;
        (void)QTest::qWaitFor([&] { return (item = findItem(*window, key)) && item->isVisible(); }, 5000);
        return item;
    }

    void typeInto(const QString& key, const QString& text) {
        auto* item = waitItem(key);
        QVERIFY2(item, qPrintable(key));
        clickItem(*item);
        QTRY_VERIFY(item->hasActiveFocus());
        typeText(*window, text);
    }

    void click(const QString& key) {
        auto* item = waitItem(key);
        QVERIFY2(item, qPrintable(key));
        clickItem(*item);
    }

    void shoot(const QString& name) {
        QTest::qWait(50);  // let the scene graph render the last change
        const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
        QDir().mkpath(dir);
        const QImage image = window->grabWindow();
        QVERIFY(!image.isNull());
        QVERIFY(image.save(dir + QStringLiteral("/") + name + QStringLiteral(".png")));
    }

private slots:
    void initTestCase() { loadAppFonts(); }

    void init() {
        fx = std::make_unique<ScreensFixture>();
        QVERIFY(fx->start());
    }

    void cleanup() {
        root.reset();
        window.reset();
        engine.reset();
        fx.reset();
    }

    void registersSignsOutAndSignsInAgain() {
        showRoot();
        QVERIFY(waitItem(QStringLiteral("splash_screen")));
        co_bootstrap();
        QVERIFY(waitItem(QStringLiteral("welcome_screen")));

        click(QStringLiteral("welcome_register"));
        QVERIFY(waitItem(QStringLiteral("register_email_screen")));
        typeInto(QStringLiteral("email_field_input"), QStringLiteral("  anna@example.test "));
        click(QStringLiteral("email_submit"));
        QVERIFY(waitItem(QStringLiteral("register_code_screen")));
        QCOMPARE(findItem(*window, QStringLiteral("code_sent_to"))->property("text").toString(),
                 QStringLiteral("Код отправлен на anna@example.test"));
        QCOMPARE(findItem(*window, QStringLiteral("code_resend"))->property("enabled").toBool(), false);

        const QString code = fx->server.lastEmailCode(QStringLiteral("anna@example.test"));
        QCOMPARE(code.size(), 6);
        // Letters are dropped; the sixth digit submits without the button.
        auto* input = waitItem(QStringLiteral("code_input"));
        QVERIFY(input);
        QTRY_VERIFY(input->hasActiveFocus());
        typeText(*window, QStringLiteral("x") + code);
        QVERIFY(waitItem(QStringLiteral("register_profile_screen")));

        auto* submit = waitItem(QStringLiteral("profile_submit"));
        QVERIFY(!submit->isEnabled());
        typeInto(QStringLiteral("username_field_input"), QStringLiteral("anna_k"));
        typeInto(QStringLiteral("name_field_input"), QStringLiteral("Анна Каренина"));
        typeInto(QStringLiteral("reg_password_field_input"), QStringLiteral("secret-pass"));
        click(QStringLiteral("terms_checkbox"));
        QTRY_VERIFY(submit->isEnabled());
        clickItem(*submit);
        QVERIFY(waitItem(QStringLiteral("chat_shell")));
        QVERIFY(waitItem(QStringLiteral("empty_right_panel")));
        QCOMPARE(fx->screens->router().path(), QStringLiteral("/chats"));
        QVERIFY(fx->auth->state().isAuthenticated());

        // Sign out: the router returns to the welcome screen by itself.
        QSignalSpy signedOut(fx->auth.get(), &AuthController::stateChanged);
        startDetached(fx->auth->logout());
        QVERIFY(waitItem(QStringLiteral("welcome_screen")));

        click(QStringLiteral("welcome_login"));
        QVERIFY(waitItem(QStringLiteral("login_screen")));
        typeInto(QStringLiteral("password_field_input"), QStringLiteral("wrong-pass"));
        typeInto(QStringLiteral("login_field_input"), QStringLiteral(" anna_k "));
        click(QStringLiteral("login_submit"));
        auto* error = findItem(*window, QStringLiteral("login_error"));
        QTRY_COMPARE_WITH_TIMEOUT(error->property("text").toString(), QStringLiteral("Неверный логин или пароль"), 5000);
        auto* password = waitItem(QStringLiteral("password_field_input"));
        clickItem(*password);
        QTRY_VERIFY(password->hasActiveFocus());
        password->setProperty("text", QString());
        typeText(*window, QStringLiteral("secret-pass"));
        click(QStringLiteral("login_submit"));
        QVERIFY(waitItem(QStringLiteral("chat_shell")));
        QCOMPARE(fx->auth->state().user()->username, QStringLiteral("anna_k"));
    }

    void screenshotsInBothLooks() {
        showRoot();
        co_bootstrap();
        QVERIFY(waitItem(QStringLiteral("welcome_screen")));
        for (const auto mode : {ThemeMode::Light, ThemeMode::Dark}) {
            fx->screens->themeMode().set(mode);
            const QString suffix = mode == ThemeMode::Light ? QStringLiteral("_light") : QStringLiteral("_dark");
            fx->screens->router().go(QStringLiteral("/welcome"));
            QVERIFY(waitItem(QStringLiteral("welcome_screen")));
            shoot(QStringLiteral("welcome") + suffix);

            fx->screens->router().push(QStringLiteral("/login"));
            QVERIFY(waitItem(QStringLiteral("login_screen")));
            click(QStringLiteral("login_submit"));  // shows the field messages
            shoot(QStringLiteral("login") + suffix);

            fx->screens->router().go(QStringLiteral("/welcome"));
            fx->screens->router().push(QStringLiteral("/register/email"));
            QVERIFY(waitItem(QStringLiteral("register_email_screen")));
            shoot(QStringLiteral("register_email") + suffix);

            fx->screens->router().push(QStringLiteral("/register/code"));
            QVERIFY(waitItem(QStringLiteral("register_code_screen")));
            shoot(QStringLiteral("register_code") + suffix);

            fx->screens->router().push(QStringLiteral("/register/profile"));
            QVERIFY(waitItem(QStringLiteral("register_profile_screen")));
            click(QStringLiteral("terms_checkbox"));
            click(QStringLiteral("profile_submit"));
            shoot(QStringLiteral("register_profile") + suffix);
        }
    }

private:
    void co_bootstrap() {
        bool done = false;
        startDetached([](AuthController* auth, bool* flag) -> QCoro::Task<void> {
            co_await auth->bootstrap();
            *flag = true;
        }(fx->auth.get(), &done));
        QTRY_VERIFY(done);
    }
};

QTEST_MAIN(TestAuthScreensUi)
#include "test_auth_screens_ui.moc"
