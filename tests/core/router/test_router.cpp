// The redirect rules as a table, and the router's page stack around them.
#include "core/router/app_router.h"
#include "core/router/redirect.h"

#include <QTest>

using namespace veltro;

Q_DECLARE_METATYPE(std::optional<QString>)

namespace {
// The id is the same for both kinds of user, so two rows that differ in "user" and "admin" differ
// in nothing but the admin flag.
User userWith(bool admin) {
    User user;
    user.id = QStringLiteral("7");
    user.isAdmin = admin;
    return user;
}
// Any name other than "loading" and "out" gives a signed-in state, and the exact word "admin"
// alone sets the flag. A misspelt name in a row would therefore run as an ordinary signed-in user
// instead of failing.
AuthState stateOf(const QString& name) {
    if (name == QLatin1String("loading")) return AuthState::loading();
    if (name == QLatin1String("out")) return AuthState::unauthenticated();
    return AuthState::authenticated(userWith(name == QLatin1String("admin")));
}
}  // namespace

class TestRouter : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the session, the lock and the requested location, and the location the rules
    // must send it to. Rows that expect "" matter as much as the others: a rule that redirected a
    // page to itself would keep the router from settling there.
    void redirectTable_data() {
        QTest::addColumn<QString>("auth");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("target");  // "" = stay
        const QString chat = QStringLiteral("/chats/42");
        QTest::newRow("loading at splash stays") << "loading" << false << "/splash"
                                                 << "";
        QTest::newRow("loading on auth route stays") << "loading" << false << "/register/code"
                                                     << "";
        // The wanted location travels as one query value, so its slashes are percent-encoded:
        // /chats/42 becomes %2Fchats%2F42.
        QTest::newRow("loading at a chat remembers it")
            << "loading" << false << chat << QStringLiteral("/splash?from=%2Fchats%2F42");
        // The question mark and equals sign are encoded too, as %3F and %3D. Left bare, x=1 could
        // not be told apart from the splash page's own query.
        QTest::newRow("loading keeps the query") << "loading" << false << "/chats?x=1"
                                                 << QStringLiteral("/splash?from=%2Fchats%3Fx%3D1");
        // The way back from the encoding: the value is decoded to /chats/42 and followed once the
        // session is known.
        QTest::newRow("splash with from, signed in")
            << "user" << false << "/splash?from=%2Fchats%2F42" << chat;
        // Following a remembered splash location would lead back to the page being left, so the
        // chat list is used instead.
        QTest::newRow("splash from splash ignored")
            << "user" << false << "/splash?from=%2Fsplash%2Fx"
            << "/chats";
        // The value "chats" has no leading slash and so is no location; it is dropped in favour of
        // the chat list.
        QTest::newRow("splash from without slash ignored")
            << "user" << false << "/splash?from=chats"
            << "/chats";
        QTest::newRow("splash signed in") << "user" << false << "/splash"
                                          << "/chats";
        // Being signed out outweighs the remembered chat, and the target carries no trace of it.
        QTest::newRow("splash signed out") << "out" << false << "/splash?from=%2Fchats%2F42"
                                           << "/welcome";
        QTest::newRow("locked settings") << "user" << true << "/settings"
                                         << "/lock";
        // The lock outranks the splash rule: the same location with the lock open leads to /chats.
        QTest::newRow("locked splash") << "user" << true << "/splash"
                                       << "/lock";
        QTest::newRow("locked at lock stays") << "user" << true << "/lock"
                                              << "";
        QTest::newRow("lock while unlocked") << "user" << false << "/lock"
                                             << "/chats";
        // The session is judged before the lock. The lock is closed here, yet a signed-out user
        // goes to /welcome and is not held at /lock.
        QTest::newRow("lock while signed out") << "out" << true << "/lock"
                                               << "/welcome";
        QTest::newRow("lock state ignored signed out") << "out" << true << "/login"
                                                       << "";
        QTest::newRow("signed out register code stays") << "out" << false << "/register/code"
                                                        << "";
        QTest::newRow("signed out settings") << "out" << false << "/settings"
                                             << "/welcome";
        QTest::newRow("signed out chat") << "out" << false << chat << "/welcome";
        QTest::newRow("signed in login") << "user" << false << "/login"
                                         << "/chats";
        QTest::newRow("signed in welcome") << "user" << false << "/welcome"
                                           << "/chats";
        QTest::newRow("signed in register") << "user" << false << "/register/profile"
                                            << "/chats";
        QTest::newRow("admin at admin") << "admin" << false << "/admin"
                                        << "";
        QTest::newRow("admin at admin users") << "admin" << false << "/admin/users"
                                              << "";
        // The admin rule works on whole path segments. "/administrators" begins with the text
        // "/admin" but is not below it, so an ordinary user is not sent away.
        QTest::newRow("user at a path only starting so") << "user" << false << "/administrators"
                                                         << "";
        // The counterpart of the admin rows above: the same two locations send a user without the
        // flag to the chat list.
        QTest::newRow("user at admin") << "user" << false << "/admin"
                                       << "/chats";
        QTest::newRow("user at admin users") << "user" << false << "/admin/users"
                                             << "/chats";
        QTest::newRow("signed in chat stays") << "user" << false << chat << "";
        QTest::newRow("signed in new chat stays") << "user" << false << "/chats/new"
                                                  << "";
    }
    void redirectTable() {
        QFETCH(QString, auth);
        QFETCH(bool, locked);
        QFETCH(QString, location);
        QFETCH(QString, target);
        const auto result = redirect(
            stateOf(auth), locked ? AppLockState::locked : AppLockState::unlocked, location);
        // No redirect comes back as an empty optional. It is turned into an empty string here so
        // that it equals the "" of the table.
        QCOMPARE(result.value_or(QString()), target);
    }

    // "/chats/new" would also fit a pattern that takes any id after "/chats/", so the fixed path
    // has to be tried first. If the order were swapped, the new chat page would open as a chat
    // with the id "new", inside the shell.
    void routesMatchInOrder() {
        const auto newChat = matchRoute(QStringLiteral("/chats/new"));
        QVERIFY(newChat && !newChat->inShell);
        QVERIFY(newChat->screen.toString().endsWith(QStringLiteral("NewChatScreen.qml")));
        // The second argument is the extra value handed over with a navigation; for a chat a
        // string there becomes the title.
        const auto chat = matchRoute(QStringLiteral("/chats/abc"), QStringLiteral("Работа"));
        QVERIFY(chat && chat->inShell);
        QCOMPARE(chat->pageKey, QStringLiteral("chat-abc"));
        QCOMPARE(chat->arguments.value("chatId").toString(), QStringLiteral("abc"));
        QCOMPARE(chat->arguments.value("title").toString(), QStringLiteral("Работа"));
        // An extra that is no string is not converted: the number 5 leaves the title null instead
        // of making it "5".
        const auto untitled = matchRoute(QStringLiteral("/chats/abc"), 5);
        QVERIFY(untitled->arguments.value("title").isNull());
        QVERIFY(matchRoute(QStringLiteral("/chats"))->inShell);
        QVERIFY(!matchRoute(QStringLiteral("/nowhere")));
    }

    // One router is taken through a whole session. The two callbacks read local variables by
    // reference, so each step changes a variable and then calls refresh(), which makes the router
    // judge its location again.
    void followsTheSessionAndKeepsThePageStack() {
        AuthState auth = AuthState::loading();
        AppLockState lock = AppLockState::unlocked;
        Router router([&] { return auth; }, [&] { return lock; }, QStringLiteral("/"));
        // The start location "/" leaves nothing to remember, so the splash has no "from" here,
        // unlike the chat requested next.
        QCOMPARE(router.location(), QStringLiteral("/splash"));

        router.go(QStringLiteral("/chats/9"));
        QCOMPARE(router.location(), QStringLiteral("/splash?from=%2Fchats%2F9"));
        auth = AuthState::authenticated(userWith(false));
        // The current location is still the splash with its "from" value. Judged again with a
        // signed-in user, it yields /chats/9.
        router.refresh();
        QCOMPARE(router.location(), QStringLiteral("/chats/9"));
        QVERIFY(router.inShell());
        QCOMPARE(router.innerKey(), QStringLiteral("chat-9"));

        // go() replaces the stack while push() adds to it. After this pair there are two pages,
        // which is why the first pop() below succeeds and the second returns false.
        router.go(QStringLiteral("/chats"));
        router.push(QStringLiteral("/chats/5"), QStringLiteral("Маша"));
        QCOMPARE(router.innerArguments().value("title").toString(), QStringLiteral("Маша"));
        // The outer key names the shell, not the chat; which page is open inside it is told by
        // innerKey().
        QCOMPARE(router.screenKey(), QStringLiteral("shell"));
        QVERIFY(router.pop());
        QCOMPARE(router.path(), QStringLiteral("/chats"));
        QVERIFY(!router.pop());

        lock = AppLockState::locked;
        router.refresh();
        QCOMPARE(router.path(), QStringLiteral("/lock"));
        lock = AppLockState::unlocked;
        router.refresh();
        // Leaving the lock follows the table's "lock while unlocked" row, which leads to the chat
        // list.
        QCOMPARE(router.path(), QStringLiteral("/chats"));

        auth = AuthState::unauthenticated();
        router.refresh();
        QCOMPARE(router.path(), QStringLiteral("/welcome"));
        router.push(QStringLiteral("/login"));
        // Signing out left /welcome as the single page, so the push of /login makes two.
        QCOMPARE(router.depth(), 2);
        QVERIFY(router.pop());
        QCOMPARE(router.path(), QStringLiteral("/welcome"));
    }
};

QTEST_GUILESS_MAIN(TestRouter)
#include "test_router.moc"
