// What a screen reader finds on each screen, through the window's accessibility tree: every
// control a user acts on has a name, and a conversation's bubbles and the chat list's rows read
// as their texts.
#include "accessible_tree.h"
#include "await_task.h"
#include "core/async/start_detached.h"
#include "core/theme/app_fonts.h"
#include "features/chats/format/chat_format.h"
#include "screen_test_helpers.h"

#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>

using namespace veltro;
using namespace veltro::test;

namespace {
// The signed-out screens are shown at the narrow size. Of the signed-in ones, just the chat list
// and the dialog are checked at both sizes.
constexpr QSize kWide{1200, 800};
constexpr QSize kNarrow{420, 800};

// The names of the nodes under `key` with `role`, sorted.
QStringList namesAt(const QList<AccessibleNode>& nodes, QAccessible::Role role,
                    const QString& key) {
    // Role and key must both match exactly. Duplicate names are kept and the result is sorted, so
    // a caller compares it with a sorted list and need not know the order of the tree.
    QStringList names;
    for (const AccessibleNode& node : nodes) {
        if (node.role == role && node.key == key) names.append(node.name);
    }
    names.sort();
    return names;
}
}  // namespace

// Each test builds its own fixture, shows the window, waits for an item by its key and then reads
// the accessibility tree. A test with data rows does this again for every row.
class TestAccessibleTreeUi : public QObject, ChatScreenTestBase {
    Q_OBJECT

    // Fails on every interactive node without a name and logs the screen's count.
    void verifyNamed(const QString& screen) {
        // One snapshot serves both the logged summary and the check. It is not retried, so the
        // caller must first wait until the screen is up.
        const QList<AccessibleNode> nodes = accessibleNodes(ui.window());
        qInfo().noquote() << screen << namedControlsSummary(nodes);
        verifyControlsNamed(nodes, screen);
    }
    void bootstrap() {
        bool done = false;
        // The lambda takes its pointers as parameters because a coroutine copies those into its
        // frame. Captures would stay in the temporary lambda object, which is gone once this
        // statement ends, while the coroutine may still be suspended.
        startDetached([](AuthController* auth, bool* flag) -> QCoro::Task<void> {
            co_await auth->bootstrap();
            *flag = true;
        }(fx->auth.get(), &done));
        QTRY_VERIFY(done);
    }
    // The demo account signed in, its five chats listed.
    bool signInTheDemo() {
        // The result is returned rather than verified here, because a failed QVERIFY leaves just
        // the function it stands in. Callers wrap the call in QVERIFY to stop the test.
        fx = std::make_unique<ChatScreensFixture>();
        // The wait is for exactly five chats, so a change to the demo's chat list must be made
        // here too.
        return fx->startDemo() &&
               QTest::qWaitFor([this] { return fx->chats->chatsList()->count() == 5; }, 10000);
    }
    // Finds the chat by its title, so the list must already be loaded: call it after
    // signInTheDemo().
    QString idOf(const QString& title) { return chatTitled(title).id; }

private slots:
    void initTestCase() { loadAppFonts(); }
    void cleanup() {
        // Runs after every test and data row. The window goes first, since its QML engine was set
        // up by the fixture.
        ui.reset();
        fx.reset();
    }

    void signedOutScreensNameTheirControls_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("key");
        QTest::newRow("welcome") << "/welcome"
                                 << "welcome_screen";
        QTest::newRow("login") << "/login"
                               << "login_screen";
        QTest::newRow("register email") << "/register/email"
                                        << "register_email_screen";
    }
    void signedOutScreensNameTheirControls() {
        QFETCH(QString, path);
        QFETCH(QString, key);
        fx = std::make_unique<ChatScreensFixture>();
        QVERIFY(fx->start());
        ui.show([this](QQmlEngine& engine) { fx->screens->install(engine); }, kNarrow);
        bootstrap();
        // The welcome screen shows that start-up has ended signed out. Only then is the row's own
        // route opened.
        QVERIFY(ui.waitItem(QStringLiteral("welcome_screen")));
        router().go(path);
        QVERIFY(ui.waitItem(key));
        QTest::qWait(100);
        verifyNamed(path);
    }

    void signedInScreensNameTheirControls_data() {
        QTest::addColumn<QString>("path");  // "{group}" and "{channel}" stand for the demo's chats
        QTest::addColumn<QString>("key");
        QTest::addColumn<QSize>("size");
        QTest::newRow("chat list, wide") << "/chats"
                                         << "chat_shell" << kWide;
        QTest::newRow("chat list, narrow") << "/chats"
                                           << "chat_shell" << kNarrow;
        QTest::newRow("new chat") << "/chats/new"
                                  << "new_chat_screen" << kWide;
        QTest::newRow("contacts") << "/contacts"
                                  << "contacts_screen" << kWide;
        QTest::newRow("settings") << "/settings"
                                  << "settings_screen" << kWide;
        QTest::newRow("profile") << "/settings/profile"
                                 << "profile_edit_screen" << kWide;
        QTest::newRow("phone") << "/settings/phone"
                               << "phone_verify_screen" << kWide;
        QTest::newRow("blocked") << "/settings/blocked"
                                 << "blocked_users_screen" << kWide;
        QTest::newRow("group info") << "/groups/{group}"
                                    << "group_info_screen" << kWide;
        QTest::newRow("channel info") << "/channels/{channel}"
                                      << "channel_info_screen" << kWide;
        // No route leads to the administration panel yet: it is shown as a screen of its own.
        QTest::newRow("admin") << "qrc:/Veltro/Admin/ui/AdminShell.qml"
                               << "admin_shell" << kWide;
    }
    void signedInScreensNameTheirControls() {
        QFETCH(QString, path);
        QFETCH(QString, key);
        QFETCH(QSize, size);
        QVERIFY(signInTheDemo());
        // Paths without a placeholder stay as they are, but both titles are looked up for every
        // row.
        path.replace(QStringLiteral("{group}"), idOf(QStringLiteral("Команда Veltro")));
        path.replace(QStringLiteral("{channel}"), idOf(QStringLiteral("Новости Veltro")));
        const auto install = [this](QQmlEngine& engine) { fx->install(engine); };
        // A qrc: path is a QML file to load, not a route, so it goes to the window directly and
        // the router is left out.
        if (path.startsWith(QLatin1String("qrc:"))) {
            ui.show(install, size, QUrl(path));
        } else {
            ui.show(install, size);
            router().go(path);
        }
        QVERIFY2(ui.waitItem(key), qPrintable(key));
        QTest::qWait(200);
        // The row's tag names the screen in the log, because two rows share the chat_shell key.
        verifyNamed(QTest::currentDataTag());
    }

    void chatScreensNameTheirControls_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QSize>("size");
        QTest::newRow("dialog, wide") << "Друг Veltro" << kWide;
        QTest::newRow("dialog, narrow") << "Друг Veltro" << kNarrow;
        QTest::newRow("group, wide") << "Команда Veltro" << kWide;
        QTest::newRow("channel, wide") << "Новости Veltro" << kWide;
        QTest::newRow("own channel, wide") << "Заметки демо" << kWide;
    }
    void chatScreensNameTheirControls() {
        QFETCH(QString, title);
        QFETCH(QSize, size);
        QVERIFY(signInTheDemo());
        openChatAt(size, title);
        // Waiting for a bubble means that each chat listed above needs at least one message.
        QVERIFY(ui.waitItem(QStringLiteral("message_bubble")));
        QTest::qWait(200);
        verifyNamed(QTest::currentDataTag());

        // The header's menu over it.
        ui.click(QStringLiteral("appbar_avatar"));
        QVERIFY(ui.waitItem(QStringLiteral("menu_search")));
        QTest::qWait(200);
        // The second check has its own label, such as "group, wide, menu", to tell it from the
        // first.
        verifyNamed(QTest::currentDataTag() + QStringLiteral(", menu"));
    }

    // The dialog's messages read as sender, text or the kind's word, time and status.
    void bubblesReadAsTheirMessages() {
        QVERIFY(signInTheDemo());
        openChatAt(kWide, QStringLiteral("Друг Veltro"));
        const QString chatId = idOf(QStringLiteral("Друг Veltro"));
        QList<Message> messages;
        // The store is read again on each try. The indexes 0 to 4 below rely on this size and on
        // the order in which the store returns the messages.
        QTRY_COMPARE((messages = awaitTask(fx->store->getMessages(chatId))).size(), 5);
        // Taking the time from the stored message keeps the expected text independent of the time
        // zone and of when the demo data was made.
        const auto time = [](const Message& m) { return formatTime(m.createdAt.toLocal()); };
        QStringList expected{
            QStringLiteral("Друг Veltro, Привет! Это демонстрационный чат., ") + time(messages[0]),
            QStringLiteral("Вы, Привет! Всё работает?, ") + time(messages[1]) +
                QStringLiteral(", прочитано"),
            QStringLiteral("Друг Veltro, Да, сообщения приходят мгновенно., ") + time(messages[2]),
            QStringLiteral("Друг Veltro, Геопозиция, ") + time(messages[3]),
            QStringLiteral("Друг Veltro, Встречаемся здесь в семь?, ") + time(messages[4]),
        };
        // namesAt() sorts its result, so this list must be sorted too. Whole lists are compared: a
        // missing or extra bubble fails the test.
        expected.sort();
        QTRY_COMPARE(namesAt(accessibleNodes(ui.window()), QAccessible::ListItem,
                             QStringLiteral("message_bubble")),
                     expected);
    }

    // A chat list row reads as its title, its last line and its unread count.
    void chatTilesReadAsTheirRows() {
        QVERIFY(signInTheDemo());
        ui.show([this](QQmlEngine& engine) { fx->install(engine); }, kWide);
        router().go(QStringLiteral("/chats"));
        QVERIFY(ui.waitItem(QStringLiteral("chat_tile")));
        const QStringList names = namesAt(accessibleNodes(ui.window()), QAccessible::ListItem,
                                          QStringLiteral("chat_tile"));
        // The last line is the text of the dialog's fifth message in bubblesReadAsTheirMessages(),
        // so a change to that demo message affects both tests. Other rows are ignored, and a
        // failure prints all the names found.
        QVERIFY2(names.contains(
                     QStringLiteral("Друг Veltro, Встречаемся здесь в семь?, 3 непрочитанных")),
                 qPrintable(names.join(QStringLiteral(" | "))));
    }
};

// The class is declared in a .cpp file, so its moc output has to be included below, after the
// class.
QTEST_MAIN(TestAccessibleTreeUi)
#include "test_accessible_tree_ui.moc"
