// The application root over the real services, the stand-in server and fake plug-ins: what it
// starts, how it follows the lifecycle and sign-in, and the update prompt.
#include "core/desktop/launch_at_startup_host.h"
#include "core/push/push_service.h"
#include "core/router/app_router.h"
#include "core/security/app_lock_controller.h"
#include "core/storage/in_memory_token_storage.h"
#include "core/ui/transient_messages.h"
#include "core/update/pending_update.h"
#include "core/ws/ws_client.h"
#include "features/auth/auth_controller.h"
#include "features/chats/data/local/guarded_local_store.h"
#include "main/app_context.h"
#include "main/app_root.h"
#include "main/screen_composition.h"
#include "platform/plugin_registry.h"
#include "stand_in_server.h"

#include "await_task.h"
#include "fake_biometrics.h"
#include "fake_desktop_notifications.h"
#include "fake_preferences.h"
#include "fake_secure_storage.h"
#include "fake_tray_control.h"
#include "fake_url_opener.h"
#include "fake_window_control.h"
#include "quick_helpers.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using namespace veltro;

namespace {

struct Fixture {
    server::StandInServer server;
    platform::PluginRegistry plugins;
    std::shared_ptr<test::FakeWindowControl> window = std::make_shared<test::FakeWindowControl>();
    std::shared_ptr<test::FakeTrayControl> tray = std::make_shared<test::FakeTrayControl>();
    std::shared_ptr<test::FakeDesktopNotifications> notifications =
        std::make_shared<test::FakeDesktopNotifications>();
    std::shared_ptr<test::FakeBiometrics> biometrics = std::make_shared<test::FakeBiometrics>();
    std::shared_ptr<test::FakePreferences> preferences = std::make_shared<test::FakePreferences>();
    QQuickWindow quickWindow;
    QQmlEngine engine;
    std::unique_ptr<AppContext> context;
    QQuickItem* rootItem = nullptr;
    std::unique_ptr<AppRoot> root;

    // A failure here ends the program through qFatal: QVERIFY would only return from the
    // constructor and let the test go on with a half-built fixture.
    explicit Fixture(bool appLockEnabled = false, QStringList notices = {}) {
        if (!server.start()) qFatal("stand-in server: %s", qPrintable(server.errorString()));
        // Set before the context is built below. The variable belongs to the whole process, so
        // each new Fixture overwrites it with the origin of its own server.
        qputenv("VELTRO_API_ORIGIN", server.origin().toString().toUtf8());
        plugins.registerPlugin<platform::SecureStorage>(
            std::make_shared<test::FakeSecureStorage>());
        plugins.registerPlugin<platform::Biometrics>(biometrics);
        plugins.registerPlugin<platform::DesktopNotifications>(notifications);
        plugins.registerPlugin<platform::TrayControl>(tray);
        plugins.registerPlugin<platform::UrlOpener>(std::make_shared<test::FakeUrlOpener>());
        plugins.registerPlugin<platform::WindowControl>(window);
        // This still takes effect after the registration, because the registry was given the same
        // object and not a copy.
        biometrics->available = true;

        StartupValues values;
        values.tokenStorage = std::make_shared<InMemoryTokenStorage>();
        values.localStore = std::make_shared<GuardedLocalStore>(nullptr);
        // The store's initialisation is waited for, so that the context receives a store that has
        // finished it.
        test::awaitTask(values.localStore->init());
        values.autostartHost = std::make_shared<LaunchAtStartupHost>();
        values.appLockEnabled = appLockEnabled;
        values.notices = std::move(notices);
        // The values are moved out and must not be read after this. The registry and the engine
        // are passed by address, so both have to outlive the context.
        context = std::make_unique<AppContext>(
            std::move(values), AppContext::Platform{&plugins, preferences, &engine});
        // A qrc address is loaded synchronously, so create() can follow at once without waiting
        // for the component to become ready.
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Veltro/Main/Root.qml")));
        // The cast gives null both when creation fails and when the root object is not an item;
        // only in the first case does errorString() have something to say.
        rootItem = qobject_cast<QQuickItem*>(component.create());
        if (!rootItem) qFatal("root: %s", qPrintable(component.errorString()));
        // This sets the visual parent only, not the owner, which is why the destructor deletes the
        // item itself.
        rootItem->setParentItem(quickWindow.contentItem());
        quickWindow.resize(800, 600);
        quickWindow.show();
        root = std::make_unique<AppRoot>(*context, rootItem);
    }
    // AppRoot was given a raw pointer to the root item, so it goes first; the item follows while
    // its QML engine still exists, as the engine is a member and outlives this body.
    ~Fixture() {
        root.reset();
        delete rootItem;
    }

    // Asks the router anew at each call, so QTRY_COMPARE can poll it while the event loop runs.
    QString location() const { return context->screens().router().location(); }
};

// Compares the number of listeners only; it does not tell which objects they are.
bool listensTo(const std::vector<platform::WindowListener*>& listeners, size_t count) {
    return listeners.size() == count;
}

}  // namespace

class TestAppRoot : public QObject {
    Q_OBJECT
private slots:
    void startsTheDesktopServicesAndTheSession() {
        Fixture app;
        // The queued tasks run once the current step of the event loop has ended.
        QCOMPARE(app.tray->listeners.size(), size_t(0));
        // Polling runs the event loop, which gives the queued start-up tasks their turn. The
        // counts below hold only after this wait: the tray had no listener a moment ago and has
        // one now.
        QTRY_COMPARE(app.location(), QStringLiteral("/welcome"));
        QVERIFY(listensTo(app.window->listeners, 2));  // the lifecycle and the window controller
        QCOMPARE(app.tray->listeners.size(), size_t(1));
        QVERIFY(app.tray->calls.contains("setIcon"));
    }

    // Whatever the system's locale, the screens format numbers and dates as en_US.
    void theScreensUseTheOneSupportedLocale_data() {
        QTest::addColumn<QString>("systemLocale");
        QTest::newRow("ru_RU") << "ru_RU";
        QTest::newRow("de_DE") << "de_DE";
    }
    void theScreensUseTheOneSupportedLocale() {
        QFETCH(QString, systemLocale);
        // The default locale is process-wide and is set before the fixture, so the test sees
        // whether building the application replaces it.
        QLocale::setDefault(QLocale(systemLocale));
        Fixture app;
        QCOMPARE(QLocale().name(), QStringLiteral("en_US"));
        // Evaluated in the root item's own QML context, so it sees the locale the screens see.
        // 1234.5 becomes "1,234.50" in en_US, while German would give "1.234,50", so a leaked
        // system locale shows up in the separators too.
        QQmlExpression seen(qmlContext(app.rootItem), app.rootItem,
                            "Qt.locale().name + ' ' + Qt.uiLanguage + ' ' + "
                            "Number(1234.5).toLocaleString(Qt.locale())");
        QCOMPARE(seen.evaluate().toString(), QStringLiteral("en_US en_US 1,234.50"));
    }

    // The toolkit's file chooser reads Russian, as the screens do, whatever the system's locale;
    // the screens' numbers stay en_US all the same.
    void theToolkitsFileChooserIsRussian_data() {
        QTest::addColumn<QString>("systemLocale");
        QTest::newRow("ru_RU") << "ru_RU";
        QTest::newRow("en_US") << "en_US";
        QTest::newRow("de_DE") << "de_DE";
    }
    void theToolkitsFileChooserIsRussian() {
        QFETCH(QString, systemLocale);
        QLocale::setDefault(QLocale(systemLocale));
        Fixture app;
        // Created after the fixture, so that the dialog takes its texts with the application's
        // translations already in place.
        QFileDialog dialog(nullptr, QString(), QDir::homePath());
        // A native dialog would have none of the child widgets that are looked up by name below.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        auto* buttons = dialog.findChild<QDialogButtonBox*>("buttonBox");
        QVERIFY(buttons);
        // Drops the '&' that marks a keyboard shortcut, so the comparison is with the visible
        // words. A missing button reads as "(none)", which makes the comparison fail with a clear
        // text instead of dereferencing null.
        auto textOf = [&](QDialogButtonBox::StandardButton which) {
            QPushButton* button = buttons->button(which);
            return button ? button->text().remove(QLatin1Char('&')) : QStringLiteral("(none)");
        };
        auto labelText = [&](const char* key) {
            auto* label = dialog.findChild<QLabel*>(QString::fromLatin1(key));
            return label ? label->text().remove(QLatin1Char('&')) : QStringLiteral("(none)");
        };
        QCOMPARE(textOf(QDialogButtonBox::Open), QStringLiteral("Открыть"));
        QCOMPARE(textOf(QDialogButtonBox::Cancel), QStringLiteral("Отмена"));
        QCOMPARE(labelText("lookInLabel"), QStringLiteral("Перейти к:"));
        QCOMPARE(labelText("fileNameLabel"), QStringLiteral("Имя файла:"));
        QCOMPARE(QLocale().name(), QStringLiteral("en_US"));
        dialog.resize(640, 420);
        dialog.show();
        const QString shots =
            QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
        // save() does not create folders, so this one is made first. The locale in the file name
        // keeps the rows apart, as in file_chooser_ru_RU.png.
        QDir().mkpath(shots);
        QVERIFY(dialog.grab().save(shots + QStringLiteral("/file_chooser_") + systemLocale +
                                   QStringLiteral(".png")));
    }

    // Losing the focus alone must leave the application unlocked; only a window that is hidden or
    // minimised counts as gone to the background.
    void goingToTheBackgroundEngagesTheLock_data() {
        QTest::addColumn<QString>("event");
        QTest::addColumn<bool>("locks");
        QTest::newRow("hidden") << "hide" << true;
        QTest::newRow("minimised") << "minimize" << true;
        QTest::newRow("focus lost") << "blur" << false;
    }

    void goingToTheBackgroundEngagesTheLock() {
        QFETCH(QString, event);
        QFETCH(bool, locks);
        Fixture app(/*appLockEnabled=*/true);
        app.biometrics->accept = true;
        // The lock has to be open before the event is sent; otherwise the rows that expect it
        // locked would pass without the event having done anything.
        QVERIFY(test::awaitTask(app.context->appLock().unlock()));
        QVERIFY(!app.context->appLock().isLocked());
        // Iterates over a copy, so a listener that registers or removes another during its call
        // cannot invalidate the loop.
        for (auto* listener : std::vector(app.window->listeners)) {
            if (event == "hide") listener->onWindowHide();
            if (event == "minimize") listener->onWindowMinimize();
            if (event == "blur") listener->onWindowBlur();
        }
        QCOMPARE(app.context->appLock().isLocked(), locks);
    }

    void comingBackReconnectsTheSocketOnceStarted() {
        Fixture app;
        auto& ws = app.context->wsClient();
        QSignalSpy states(&ws, &WsClient::states);
        // Hides the window for every listener before showing it to any, as one trip to the
        // background and back.
        auto roundTrip = [&] {
            for (auto* l : std::vector(app.window->listeners)) l->onWindowHide();
            for (auto* l : std::vector(app.window->listeners)) l->onWindowShow();
        };
        roundTrip();
        QCOMPARE(states.size(), 0);  // nothing started the socket yet

        app.server.createAccount("root@example.test", "rooted", "root-pass", "Root");
        // The login comes before start(), so the socket connects with a signed-in session.
        test::awaitTask(app.context->auth().login("rooted", "root-pass"));
        ws.start();
        QTRY_VERIFY(ws.state() == WsState::connected);
        // Forgets the states of the first connection, so that the first one recorded below comes
        // from the round trip.
        states.clear();
        roundTrip();
        // Checked without running the event loop: the reconnection has to announce itself during
        // the show call. The first new state must be connecting, even though the socket was
        // connected just before.
        QVERIFY(!states.isEmpty());
        QVERIFY(states.first().first().value<WsState>() == WsState::connecting);
        QTRY_VERIFY(ws.state() == WsState::connected);
    }

    void signingInStartsPushAndSigningOutStopsIt() {
        Fixture app;
        // Lets the start-up settle on the signed-out screen first, so that the login is the only
        // thing that can start push afterwards.
        QTRY_COMPARE(app.location(), QStringLiteral("/welcome"));
        QVERIFY(!app.context->pushService().started());
        app.server.createAccount("push@example.test", "pusher", "push-pass", "Push");
        test::awaitTask(app.context->auth().login("pusher", "push-pass"));
        // Polled, because push may start or stop only in a later turn of the event loop than the
        // one that ends the login or logout.
        QTRY_VERIFY(app.context->pushService().started());
        test::awaitTask(app.context->auth().logout());
        QTRY_VERIFY(!app.context->pushService().started());
    }

    // What start-up, the store and the sign-in have to tell the user reaches the bottom bar.
    void noticesReachTheBottomBar_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("shown");
        QTest::newRow("start-up") << "start-up"
                                  << "a notice of start-up";
        QTest::newRow("the store kept in memory") << "store"
                                                  << "хранится только в памяти";
        QTest::newRow("sign-in") << "auth"
                                 << "a notice of the sign-in";
    }
    void noticesReachTheBottomBar() {
        QFETCH(QString, source);
        QFETCH(QString, shown);
        // The start-up notice can only enter through the values the context is built from; the
        // other two sources are signals, emitted once the application stands.
        Fixture app(false, source == "start-up" ? QStringList{shown} : QStringList{});
        if (source == "store")
            emit dynamic_cast<GuardedLocalStore&>(app.context->localStore()).switchedToMemory();
        if (source == "auth") emit app.context->auth().notice(shown);
        // Looks for a part of the text, since the store's row knows only some words of the
        // message. There is no wait, so the notice must arrive during the emit.
        QVERIFY2(app.context->screens().messages().current().contains(shown),
                 qPrintable(app.context->screens().messages().current()));
    }

    void eachPendingUpdateOpensThePromptOnce() {
        Fixture app;
        auto& pending = app.context->pendingUpdate();
        // Counts the popups named update_dialog under the root item. The class is matched by name,
        // which leaves out other objects that carry the same object name.
        auto dialogs = [&] {
            const auto named = app.rootItem->findChildren<QObject*>("update_dialog");
            return int(std::count_if(named.begin(), named.end(),
                                     [](QObject* o) { return o->inherits("QQuickPopup"); }));
        };
        const UpdateAvailable update;
        pending.set(update);
        QVERIFY(!pending.value());  // taken back at once
        QTRY_COMPARE(dialogs(), 1);
        // Clearing the value must not open a dialog; the short wait gives a wrong one time to
        // appear before the count is checked again.
        pending.set(std::nullopt);
        QTest::qWait(50);
        QCOMPARE(dialogs(), 1);
        // The same update set again is a new request, so the count goes from 1 to 2; the first
        // dialog was not closed and still counts.
        pending.set(update);
        QTRY_COMPARE(dialogs(), 2);
    }
};

// The widget-based file chooser needs a full application object, not just an event loop.
QTEST_MAIN(TestAppRoot)
#include "test_app_root.moc"
