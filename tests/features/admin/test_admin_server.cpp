// The stand-in server's administration routes and what blocks and bans change: every
// administration route refuses anyone who is not an administrator; the routes do what the panel
// asks; a blocked user can no longer write to the one who blocked them, a banned one to anyone.
#include "await_task.h"
#include "core/api/api_client.h"
#include "core/storage/in_memory_token_storage.h"
#include "core/ws/ws_client.h"
#include "core/ws/ws_errors.h"
#include "features/admin/admin_api.h"
#include "features/auth/data/auth_api.h"
#include "features/chats/data/chats_api.h"
#include "features/moderation/moderation_api.h"
#include "stand_in_server.h"

#include <QTest>

#include <functional>
#include <memory>

using namespace veltro;
using veltro::test::awaitTask;

namespace {

// One signed-in user's REST clients and socket.
struct Session {
    // What the other sessions pass to name this user in a block, a report, a ban or a group.
    QString userId;
    // Shared with the REST client, which gets its tokens from here.
    std::shared_ptr<InMemoryTokenStorage> tokens = std::make_shared<InMemoryTokenStorage>();
    // One client serves all three REST interfaces below, so they act as the same user.
    std::shared_ptr<ApiClient> client;
    std::unique_ptr<AdminApi> admin;
    std::unique_ptr<ChatsApi> chats;
    std::unique_ptr<ModerationApi> moderation;
    std::unique_ptr<WsClient> ws;

    // Returns with the REST side ready but the socket possibly still connecting. The tokens are
    // written, and the write awaited, before the client is made, so that its first request already
    // finds them.
    Session(server::StandInServer& server, const QString& accessToken, const QString& refreshToken,
            QString id)
        : userId(std::move(id)) {
        awaitTask(tokens->writeTokens(accessToken, refreshToken));
        client = std::make_shared<ApiClient>(tokens, ApiClientSettings{server.origin()});
        admin = std::make_unique<AdminApi>(client);
        chats = std::make_unique<ChatsApi>(client);
        moderation = std::make_unique<ModerationApi>(client);
        QUrl base = server.origin();
        // The socket client takes the address with the API path, while the REST client above takes
        // the bare origin.
        base.setPath(QStringLiteral("/api/v1"));
        // Captures the token by value, because the socket asks for it after the constructor's
        // reference parameter may be gone. It hands out this same token each time and does not
        // refresh it.
        ws = std::make_unique<WsClient>(
            base,
            [accessToken]() -> QCoro::Task<std::optional<QString>> { co_return accessToken; });
        ws->start();
    }
    // Closes the socket while the other members still exist; they are destroyed after this body.
    ~Session() { ws->dispose(); }

    // The refusal's code of a text sent into the chat; "" when it was sent.
    QString sendRefusal(const QString& chatId) {
        // Start does not wait for the connection, so the first send has to. On a timeout the
        // returned text matches no expected code, and the failed comparison then shows the cause.
        if (!QTest::qWaitFor([&] { return ws->state() == WsState::connected; }, 5000))
            return QStringLiteral("not connected");
        // Only a refusal by the server becomes a return value; other exceptions pass through and
        // fail the test.
        try {
            // A new id for each call makes repeated sends separate messages. The report test
            // relies on this exact text.
            awaitTask(ws->sendMessage(chatId, WsClient::newId(), QStringLiteral("привет")));
        } catch (const WsSendRejected& refusal) {
            return refusal.code();
        }
        return QString();
    }
};

// Runs the call and returns the code of its API error. The call must await its task inside, or the
// error would not be thrown here. Other kinds of exception are passed on.
QString errorCode(const std::function<void()>& run) {
    try {
        run();
    } catch (const ApiException& error) {
        return error.code();
    }
    // Differs from every code the tests expect, so a call that wrongly succeeds fails the
    // comparison with a readable text.
    return QStringLiteral("no error");
}

}  // namespace

class TestAdminServer;
using AdminCall = std::function<void(AdminApi&, const QString& otherId)>;
// Makes the function type known to Qt's metatype system, because the data table stores the calls
// by type and QFETCH takes them out again. The macro specialises a global template, so it stands
// outside the namespaces.
Q_DECLARE_METATYPE(AdminCall)

class TestAdminServer : public QObject {
    Q_OBJECT
    std::unique_ptr<server::StandInServer> server;
    // The three sessions are declared after the server and are therefore destroyed before it.
    std::unique_ptr<Session> root;  // the demo account, the administrator
    std::unique_ptr<Session> ann;
    std::unique_ptr<Session> bob;

    std::unique_ptr<Session> account(const QString& username, const QString& name) {
        const server::TestAccount made =
            server->createAccount(username + QStringLiteral("@example.org"), username,
                                  QStringLiteral("secret-pass-1"), name);
        return std::make_unique<Session>(*server, made.accessToken, made.refreshToken, made.id);
    }

    // After this the server has four users: the two from the demo seed, ann and bob. Passing false
    // leaves the demo account without rights, while its session is still kept in `root`.
    void start(bool demoIsAdministrator = true) {
        server = std::make_unique<server::StandInServer>();
        server::ServerOptions options;
        options.seedDemo = true;
        options.demoIsAdministrator = demoIsAdministrator;
        QVERIFY2(server->start(options), qPrintable(server->errorString()));
        // The login goes through a client with an empty token storage; the session made from its
        // result gets a storage and client of its own.
        auto api = std::make_shared<ApiClient>(std::make_shared<InMemoryTokenStorage>(),
                                               ApiClientSettings{server->origin()});
        const AuthResult demo =
            awaitTask(AuthApi(api).login(QStringLiteral("demo@veltro.test"), options.demoPassword));
        root = std::make_unique<Session>(*server, demo.tokens.accessToken, demo.tokens.refreshToken,
                                         demo.user.id);
        ann = account(QStringLiteral("ann"), QStringLiteral("Анна"));
        bob = account(QStringLiteral("bob"), QStringLiteral("Боб"));
    }

private slots:
    // The sessions go first, so that their sockets are closed while the server is still running.
    void cleanup() {
        root.reset();
        ann.reset();
        bob.reset();
        server.reset();
    }

    // One row for each route. The calls take the other user's id as a parameter, because the rows
    // are built before the server runs and bob has no id yet.
    void routesRefuseNonAdministrators_data() {
        QTest::addColumn<AdminCall>("call");
        // The parameter type turns each lambda into an AdminCall; streamed directly, a lambda
        // would have its own type and not fit the column.
        const auto row = [](const char* name, AdminCall call) { QTest::newRow(name) << call; };
        row("stats", [](AdminApi& a, const QString&) { awaitTask(a.stats()); });
        row("users", [](AdminApi& a, const QString&) { awaitTask(a.users(QString())); });
        row("chats", [](AdminApi& a, const QString&) { awaitTask(a.chats(QStringLiteral("x"))); });
        row("chat detail",
            [](AdminApi& a, const QString&) { awaitTask(a.chatDetail(QStringLiteral("1"))); });
        row("chat deletion",
            [](AdminApi& a, const QString&) { awaitTask(a.deleteChat(QStringLiteral("1"))); });
        row("reports", [](AdminApi& a, const QString&) { awaitTask(a.reports()); });
        // No report has been filed in this test, so the expected "forbidden" instead of
        // "not_found" also shows that rights are checked before the report is looked up.
        row("resolution", [](AdminApi& a, const QString&) {
            awaitTask(a.resolveReport(QStringLiteral("1"), QStringLiteral("dismiss")));
        });
        row("user deletion",
            [](AdminApi& a, const QString& other) { awaitTask(a.deleteUser(other)); });
        row("rights",
            [](AdminApi& a, const QString& other) { awaitTask(a.setAdmin(other, true)); });
        row("ban", [](AdminApi& a, const QString& other) { awaitTask(a.ban(other)); });
        row("unban", [](AdminApi& a, const QString& other) { awaitTask(a.unban(other)); });
        row("broadcast",
            [](AdminApi& a, const QString&) { awaitTask(a.broadcast(QStringLiteral("x"))); });
    }
    void routesRefuseNonAdministrators() {
        QFETCH(AdminCall, call);
        start();
        // Ann, an ordinary user, is the caller and bob the target, so a call that slipped through
        // would show on bob below.
        QCOMPARE(errorCode([&] { call(*ann->admin, bob->userId); }), QStringLiteral("forbidden"));
        // Nothing changed: bob is neither banned nor an administrator, and still there.
        const AdminUserList users = awaitTask(root->admin->users(QStringLiteral("bob")));
        // One match is what rules out the deletion; the flags in the next check rule out the ban
        // and the rights.
        QCOMPARE(users.users.size(), 1);
        QVERIFY(!users.users.first().banned && !users.users.first().isAdmin);
    }

    // The counterpart to the other tests: the same account and the same route are refused once the
    // option is off, so the rights come from the option and not from the account itself.
    void demoAdministratorIsASetting() {
        start(false);
        QCOMPARE(errorCode([&] { awaitTask(root->admin->stats()); }), QStringLiteral("forbidden"));
    }

    // Given rights work at once; taken rights are refused at once.
    void rightsGivenAndTaken() {
        start();
        awaitTask(root->admin->setAdmin(ann->userId, true));
        // Ann still uses the session opened before the change, so the new rights need no fresh
        // sign-in; the same goes for losing them two lines on.
        QCOMPARE(awaitTask(ann->admin->stats()).usersTotal, 4);
        awaitTask(root->admin->setAdmin(ann->userId, false));
        QCOMPARE(errorCode([&] { awaitTask(ann->admin->stats()); }), QStringLiteral("forbidden"));
        // An administrator cannot take their own rights away. The answer is a validation error,
        // not "forbidden", as the caller does have the rights.
        QCOMPARE(errorCode([&] { awaitTask(root->admin->setAdmin(root->userId, false)); }),
                 QStringLiteral("validation_error"));
    }

    void searchesMatchNamesUsernamesAndEmails() {
        start();
        // Returns the matching ids in the server's order. Each non-empty comparison below expects
        // a single id, so that order does not matter.
        const auto ids = [&](const QString& query) {
            QStringList found;
            for (const AdminUser& user : awaitTask(root->admin->users(query)).users)
                found << user.id;
            return found;
        };
        QCOMPARE(ids(QStringLiteral("Анна")), QStringList{ann->userId});
        QCOMPARE(ids(QStringLiteral("bob")), QStringList{bob->userId});
        // Part of the address only: neither the name nor the username contains the "@".
        QCOMPARE(ids(QStringLiteral("ann@example")), QStringList{ann->userId});
        QCOMPARE(ids(QStringLiteral("%")), QStringList());  // taken literally
        // An empty query filters nothing and gives all four users.
        QCOMPARE(ids(QString()).size(), 4);

        const QList<AdminChat> teams =
            awaitTask(root->admin->chats(QStringLiteral("Команда"))).chats;
        QCOMPARE(teams.size(), 1);
        const QList<AdminChat> channels =
            awaitTask(root->admin->chats(QStringLiteral("veltro_news"))).chats;
        QCOMPARE(channels.size(), 1);
        // Checks that the single hit is the channel and not some other chat whose name resembles
        // the query.
        QCOMPARE(channels.first().type, QStringLiteral("channel"));
    }

    void chatDetailAndDeletion() {
        start();
        // Ann creates the group, which makes her its owner and the first member listed.
        const Chat group =
            awaitTask(ann->chats->createGroup({bob->userId}, QStringLiteral("Клуб")));
        // The administrator is not a member of this group and can read it all the same.
        const AdminChat detail = awaitTask(root->admin->chatDetail(group.id));
        QCOMPARE(detail.title, std::optional<QString>(QStringLiteral("Клуб")));
        // The creator counts as well: one invited user gives two members.
        QCOMPARE(detail.membersCount, 2);
        QCOMPARE(detail.members.size(), 2);
        QCOMPARE(detail.members[0].id, ann->userId);
        QCOMPARE(detail.members[0].role, QStringLiteral("owner"));
        QCOMPARE(detail.members[1].role, QStringLiteral("member"));

        awaitTask(root->admin->deleteChat(group.id));
        QCOMPARE(errorCode([&] { awaitTask(root->admin->chatDetail(group.id)); }),
                 QStringLiteral("not_found"));
        // The deletion reaches the members too: the former owner gets the same answer as the
        // administrator.
        QCOMPARE(errorCode([&] { awaitTask(ann->chats->messagesAfter(group.id, 0)); }),
                 QStringLiteral("not_found"));
    }

    // A message report shows the text; deleting the content deletes the message, and banning
    // too bans its sender, who can then no longer write.
    void reportResolutions() {
        start();
        const Chat group =
            awaitTask(ann->chats->createGroup({bob->userId}, QStringLiteral("Клуб")));
        // Serves twice: it creates the message to be reported and shows that bob may write before
        // the ban.
        QCOMPARE(bob->sendRefusal(group.id), QString());
        // Reading after 0 starts at the beginning of the history, and bob's message, just sent, is
        // the last entry.
        const QList<Message> history = awaitTask(ann->chats->messagesAfter(group.id, 0));
        const QString messageId = history.last().serverId.value();
        // Which argument carries the id depends on the target: the last one for a message, the
        // fourth for a user, as in the next report.
        awaitTask(ann->moderation->report(QStringLiteral("message"), QStringLiteral("spam"),
                                          std::nullopt, std::nullopt, std::nullopt, messageId));
        awaitTask(ann->moderation->report(QStringLiteral("user"), QStringLiteral("abuse"),
                                          QStringLiteral("грубит"), bob->userId, std::nullopt,
                                          std::nullopt));

        QList<AdminReport> open = awaitTask(root->admin->reports());
        // The reports are expected in the order of filing, so index 0 is the message and index 1
        // is bob.
        QCOMPARE(open.size(), 2);
        QCOMPARE(open[0].targetMessageId, std::optional<QString>(messageId));
        QCOMPARE(open[0].messageText, std::optional<QString>(QStringLiteral("привет")));
        QCOMPARE(open[0].reporterUsername, std::optional<QString>(QStringLiteral("ann")));
        QCOMPARE(open[1].targetUsername, std::optional<QString>(QStringLiteral("bob")));
        QCOMPARE(open[1].comment, std::optional<QString>(QStringLiteral("грубит")));

        awaitTask(root->admin->resolveReport(open[1].id, QStringLiteral("dismiss")));
        // Uses the list fetched earlier: dismissing the other report has not changed this one's
        // id.
        awaitTask(root->admin->resolveReport(open[0].id, QStringLiteral("delete_and_ban")));
        QCOMPARE(awaitTask(root->admin->reports()).size(), 0);
        // A resolved report is closed for good, so a second resolution no longer finds it.
        QCOMPARE(errorCode([&] {
                     awaitTask(root->admin->resolveReport(open[0].id, QStringLiteral("dismiss")));
                 }),
                 QStringLiteral("not_found"));
        const QList<Message> after = awaitTask(ann->chats->messagesAfter(group.id, 0));
        // The deleted message keeps its place in the history and carries a deletion time, so it is
        // still the last entry.
        QVERIFY(after.last().deletedAt.has_value());
        QVERIFY(awaitTask(root->admin->users(QStringLiteral("bob"))).users.first().banned);
        QCOMPARE(bob->sendRefusal(group.id), QStringLiteral("banned"));

        // Lifting the ban is enough: the same session writes again without a new sign-in.
        awaitTask(root->admin->unban(bob->userId));
        QCOMPARE(bob->sendRefusal(group.id), QString());
    }

    void blockedUserCannotWriteToTheBlocker() {
        start();
        // The dialog and the group are both made before the block, so only the sending is put to
        // the test, not the creation of chats.
        const Chat dialog = awaitTask(ann->chats->createDialog(bob->userId));
        const Chat group =
            awaitTask(ann->chats->createGroup({bob->userId}, QStringLiteral("Клуб")));
        awaitTask(ann->moderation->block(bob->userId));
        QCOMPARE(bob->sendRefusal(dialog.id), QStringLiteral("blocked"));
        QCOMPARE(bob->sendRefusal(group.id), QString());   // a group is not theirs alone
        QCOMPARE(ann->sendRefusal(dialog.id), QString());  // the blocker still may write

        awaitTask(ann->moderation->unblock(bob->userId));
        QCOMPARE(bob->sendRefusal(dialog.id), QString());
    }

    void broadcastReachesEveryUser() {
        start();
        // The result is the number of users reached, here demo, friend, ann and bob.
        QCOMPARE(awaitTask(root->admin->broadcast(QStringLiteral("Обновление"))), 4);
        QCOMPARE(awaitTask(root->admin->broadcast(QStringLiteral("Ещё одно"))), 4);
        const QList<AdminChat> dialogs = awaitTask(root->admin->chats(QString())).chats;
        int fromService = 0;
        for (const AdminChat& chat : dialogs) {
            // A count of 2 means that both broadcasts landed in the same dialog; a new dialog for
            // each would hold one message and not be counted.
            if (chat.type == QLatin1String("dialog") && chat.messagesCount == 2) ++fromService;
        }
        QCOMPARE(fromService, 4);  // one dialog each, used again
        const AdminUserList service = awaitTask(root->admin->users(QStringLiteral("veltro")));
        // The search may also return other users that match, so the exact username is looked for
        // among the results.
        bool found = false;
        for (const AdminUser& user : service.users)
            found = found || user.username == QLatin1String("veltro");
        QVERIFY(found);
        // Text of nothing but spaces is refused by the server itself, whatever the panel checks
        // before sending.
        QCOMPARE(errorCode([&] { awaitTask(root->admin->broadcast(QStringLiteral("   "))); }),
                 QStringLiteral("validation_error"));
    }

    void statsCountTheServer() {
        start();
        const AdminStats stats = awaitTask(root->admin->stats());
        QCOMPARE(stats.usersTotal, 4);
        // All four accounts were made when this server started, so every one of them is new within
        // the last day.
        QCOMPARE(stats.newUsers24h, 4);
        QCOMPARE(stats.group, 1);
        QCOMPARE(stats.channel, 3);
        QCOMPARE(stats.dialog, 1);  // saved messages are no dialog
        QVERIFY(stats.messagesTotal > 0);
    }
};

// Nothing here draws, so an application without a GUI is enough; its event loop still drives the
// requests and the sockets.
QTEST_GUILESS_MAIN(TestAdminServer)
#include "test_admin_server.moc"
