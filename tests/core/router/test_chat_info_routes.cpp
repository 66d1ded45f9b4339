// The information pages of groups and channels: their locations, the screen each one loads
// beside the chat list, the locations that are no such page, and the page each one covers.
#include "core/router/app_router.h"
#include "core/router/routes.h"

#include <QTest>

using namespace veltro;

class TestChatInfoRoutes : public QObject {
    Q_OBJECT
private slots:
    void infoPages_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");  // "" = no route
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("pageKey");
        QTest::newRow("group") << "/groups/17"
                               << "/groups/:id"
                               << "qrc:/Veltro/People/ui/group/GroupInfoScreen.qml"
                               << "group-17";
        QTest::newRow("channel") << "/channels/c-4"
                                 << "/channels/:id"
                                 << "qrc:/Veltro/People/ui/channel/ChannelInfoScreen.qml"
                                 << "channel-c-4";
        QTest::newRow("group without id") << "/groups/"
                                          << ""
                                          << ""
                                          << "";
        QTest::newRow("channel below an id") << "/channels/4/x"
                                             << ""
                                             << ""
                                             << "";
        QTest::newRow("groups alone") << "/groups"
                                      << ""
                                      << ""
                                      << "";
    }
    void infoPages() {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QFETCH(QString, screen);
        QFETCH(QString, pageKey);
        const std::optional<RouteMatch> match = matchRoute(path, QStringLiteral("ignored"));
        if (name.isEmpty()) {
            QVERIFY(!match);
            return;
        }
        QVERIFY(match);
        QCOMPARE(match->name, name);
        QCOMPARE(match->screen, QUrl(screen));
        QVERIFY(match->inShell);
        QCOMPARE(match->pageKey, pageKey);
        QCOMPARE(match->arguments,
                 (QVariantMap{{QStringLiteral("chatId"), path.section(QLatin1Char('/'), 2)}}));
    }

    // Pushed over a chat, the page is the shell's inner screen; going back shows the chat again.
    void pushedOverTheChat() {
        Router router([] { return AuthState::authenticated(User{.id = QStringLiteral("7")}); },
                      [] { return AppLockState::unlocked; }, QStringLiteral("/chats/5"));
        router.push(QStringLiteral("/groups/5"));
        QCOMPARE(router.location(), QStringLiteral("/groups/5"));
        QVERIFY(router.inShell());
        QCOMPARE(router.innerKey(), QStringLiteral("group-5"));
        QCOMPARE(router.innerArguments().value(QStringLiteral("chatId")).toString(),
                 QStringLiteral("5"));
        QVERIFY(router.pop());
        QCOMPARE(router.innerKey(), QStringLiteral("chat-5"));
    }

    // The shell page that the shown page covers: an information page pushed onto a shell page
    // covers it; any other page, or one reached alone, replaces what the shell showed.
    void coveredPage_data() {
        QTest::addColumn<QStringList>("pages");  // from the bottom
        QTest::addColumn<QString>("coveredKey");
        QTest::newRow("group over its chat")
            << QStringList{"/chats", "/chats/5", "/groups/5"} << "chat-5";
        QTest::newRow("channel over its chat")
            << QStringList{"/chats/c", "/channels/c"} << "chat-c";
        QTest::newRow("group alone") << QStringList{"/groups/5"} << "";
        QTest::newRow("over the list") << QStringList{"/chats", "/groups/5"} << "/chats";
        QTest::newRow("over a page outside the shell")
            << QStringList{"/settings", "/channels/c"} << "";
        QTest::newRow("a chat over a chat") << QStringList{"/chats/4", "/chats/5"} << "";
        QTest::newRow("outside the shell") << QStringList{"/chats/5", "/settings"} << "";
    }
    void coveredPage() {
        QFETCH(QStringList, pages);
        QFETCH(QString, coveredKey);
        Router router([] { return AuthState::authenticated(User{.id = QStringLiteral("7")}); },
                      [] { return AppLockState::unlocked; }, pages.first());
        for (const QString& page : pages.mid(1)) router.push(page);
        QCOMPARE(router.location(), pages.last());
        QCOMPARE(router.coveredKey(), coveredKey);
    }
};

QTEST_MAIN(TestChatInfoRoutes)
#include "test_chat_info_routes.moc"
