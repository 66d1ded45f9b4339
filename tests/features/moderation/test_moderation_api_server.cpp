// The moderation client against the stand-in server: blocking, the blocked list, unblocking and
// reports of each target, and the server's refusals as the client sees them.
#include "await_task.h"
#include "core/api/api_client.h"
#include "core/storage/in_memory_token_storage.h"
#include "features/chats/data/chats_api.h"
#include "features/moderation/moderation_api.h"
#include "stand_in_server.h"

#include <QTest>

#include <functional>
#include <memory>

using namespace veltro;
using veltro::test::awaitTask;

namespace {

// One signed-in user's clients.
struct Session {
    server::TestAccount account;
    // Held as a shared pointer because the session's ApiClient uses the same storage, and
    // injectedAndNetworkFailures passes ann's tokens to a second client.
    std::shared_ptr<InMemoryTokenStorage> tokens = std::make_shared<InMemoryTokenStorage>();
    std::shared_ptr<ApiClient> client;
    std::unique_ptr<ChatsApi> chats;
    std::unique_ptr<ModerationApi> moderation;

    Session(server::StandInServer& server, const QString& username, const QString& name) {
        account = server.createAccount(username + QStringLiteral("@example.org"), username,
                                       QStringLiteral("secret-pass-1"), name);
        awaitTask(tokens->writeTokens(account.accessToken, account.refreshToken));
        client = std::make_shared<ApiClient>(tokens, ApiClientSettings{server.origin()});
        chats = std::make_unique<ChatsApi>(client);
        moderation = std::make_unique<ModerationApi>(client);
    }
    QString id() const { return account.id; }
};

// Turns the outcome of a call into one string that QCOMPARE can check. A call that succeeds gives
// "no error", so a refusal that did not happen shows up as a readable mismatch. Exceptions other
// than ApiException pass through.
QString errorCode(const std::function<void()>& run) {
    try {
        run();
    } catch (const ApiException& error) {
        return error.code();
    }
    return QStringLiteral("no error");
}

// Keeps the order of the list, so comparing the result checks the sorting as well as the
// membership.
QStringList idsOf(const QList<BlockedUser>& users) {
    QStringList ids;
    for (const BlockedUser& user : users) ids << user.id;
    return ids;
}

}  // namespace

// Declared ahead of its definition because Refusal takes the class by reference, and the metatype
// declaration below has to stand at namespace scope before the class uses it.
class TestModerationApiServer;
using Refusal = std::function<void(TestModerationApiServer&)>;
// Lets a std::function be stored in a test data column; addColumn and QFETCH in the refusals test
// depend on it.
Q_DECLARE_METATYPE(Refusal)

class TestModerationApiServer : public QObject {
    Q_OBJECT
    std::unique_ptr<server::StandInServer> server;
    std::unique_ptr<Session> ann;
    std::unique_ptr<Session> bob;
    std::unique_ptr<Session> eve;  // shares no chat with ann

    // A group of ann and bob with a few messages; the server id of its newest message.
    QString groupMessage(QString* chatId = nullptr) {
        // No text is sent here: the history bob reads afterwards comes from creating and renaming
        // the group.
        const Chat group = awaitTask(ann->chats->createGroup({bob->id()}, QStringLiteral("Team")));
        awaitTask(ann->chats->renameGroup(group.id, QStringLiteral("Team 2")));
        const QList<Message> history = awaitTask(bob->chats->messagesAfter(group.id, 0));
        if (chatId) *chatId = group.id;
        // Empty both when there is no history and when the newest message has no server id, so a
        // caller that needs the id should check it first.
        return history.isEmpty() ? QString() : history.last().serverId.value_or(QString());
    }

private slots:
    // Runs before every test function and every data row, so each starts with a new server, no
    // blocks, no reports and no leftover injected faults.
    void init() {
        server = std::make_unique<server::StandInServer>();
        QVERIFY2(server->start(), qPrintable(server->errorString()));
        ann = std::make_unique<Session>(*server, QStringLiteral("ann"), QStringLiteral("Анна"));
        // Bob gets no name on purpose: blockListAndUnblock uses him to check that the display name
        // falls back to the username.
        bob = std::make_unique<Session>(*server, QStringLiteral("bob"), QString());
        eve = std::make_unique<Session>(*server, QStringLiteral("eve"), QStringLiteral("Ева"));
    }
    void cleanup() {
        // The sessions go before the server, so no client outlives the server it talks to.
        ann.reset();
        bob.reset();
        eve.reset();
        server.reset();
    }

    void blockListAndUnblock() {
        QCOMPARE(awaitTask(ann->moderation->listBlocks()).size(), 0);
        awaitTask(ann->moderation->block(bob->id()));
        awaitTask(ann->moderation->block(eve->id()));
        awaitTask(ann->moderation->block(bob->id()));  // again: still one entry

        const QList<BlockedUser> blocked = awaitTask(ann->moderation->listBlocks());
        // The calls were bob, eve, bob. The result is eve, bob, so the repeated block neither adds
        // an entry nor moves bob back to the front.
        QCOMPARE(idsOf(blocked), (QStringList{eve->id(), bob->id()}));  // newest first
        QCOMPARE(blocked[0].name, QStringLiteral("Ева"));
        QCOMPARE(blocked[0].username, QStringLiteral("eve"));
        QCOMPARE(blocked[0].avatarKey, std::nullopt);
        QCOMPARE(blocked[1].displayName(), QStringLiteral("bob"));
        // Each user sees only their own list.
        QCOMPARE(awaitTask(bob->moderation->listBlocks()).size(), 0);

        awaitTask(ann->moderation->unblock(bob->id()));
        QCOMPARE(idsOf(awaitTask(ann->moderation->listBlocks())), QStringList{eve->id()});
        // A second unblock (a repeated tap) is no error and changes nothing.
        awaitTask(ann->moderation->unblock(bob->id()));
        QCOMPARE(idsOf(awaitTask(ann->moderation->listBlocks())), QStringList{eve->id()});
    }

    void reportsOfEachTargetAreAccepted() {
        QString groupId;
        const QString messageId = groupMessage(&groupId);
        QVERIFY(!messageId.isEmpty());
        // The arguments after the type are reason, comment, user id, chat id and message id.
        // Nothing is compared in this test: a refused report would throw out of awaitTask and fail
        // it.
        awaitTask(ann->moderation->report("user", "spam", QStringLiteral(" ads "), bob->id(),
                                          std::nullopt, std::nullopt));
        awaitTask(ann->moderation->report("message", "abuse", std::nullopt, std::nullopt,
                                          std::nullopt, messageId));
        awaitTask(ann->moderation->report("chat", "other", QStringLiteral("fake group"),
                                          std::nullopt, groupId, std::nullopt));
        // A public channel can be reported without being in it.
        const Chat channel = awaitTask(
            bob->chats->createChannel(QStringLiteral("Bob news"), QStringLiteral("bob_news")));
        // Eve is outside the channel, yet this passes, while the refusals test expects not_found
        // when she reports a private group.
        awaitTask(eve->moderation->report("chat", "violence", std::nullopt, std::nullopt,
                                          channel.id, std::nullopt));
    }

    // Qt Test calls this before init() has run for the rows, so ann, bob and eve do not exist yet.
    // Each row therefore stores a function that receives the test object and looks the sessions up
    // only when it is run.
    void refusals_data() {
        QTest::addColumn<Refusal>("call");
        QTest::addColumn<QString>("code");
        using Self = TestModerationApiServer;
        // Converts to whichever optional parameter it is passed for. The rows capture it by value
        // because they outlive this function.
        const auto none = std::nullopt;
        QTest::newRow("block yourself")
            << Refusal([](Self& t) { awaitTask(t.ann->moderation->block(t.ann->id())); })
            << "validation_error";
        QTest::newRow("block an unknown user")
            << Refusal([](Self& t) { awaitTask(t.ann->moderation->block("999999")); })
            << "not_found";
        // "bob" is a real username, but the call takes an id, so the answer is validation_error
        // and not the not_found of the well-formed "999999".
        QTest::newRow("block a malformed id")
            << Refusal([](Self& t) { awaitTask(t.ann->moderation->block("bob")); })
            << "validation_error";
        // Only a user that does not exist is refused; unblocking an existing user who is not
        // blocked succeeds, as blockListAndUnblock shows.
        QTest::newRow("unblock an unknown user")
            << Refusal([](Self& t) { awaitTask(t.ann->moderation->unblock("999999")); })
            << "not_found";
        QTest::newRow("unknown reason") << Refusal([none](Self& t) {
            awaitTask(t.ann->moderation->report("user", "rude", none, t.bob->id(), none, none));
        }) << "validation_error";
        // The reason and the user id are valid here, which leaves the type as the only ground for
        // refusal.
        QTest::newRow("unknown target type") << Refusal([none](Self& t) {
            awaitTask(t.ann->moderation->report("poll", "spam", none, t.bob->id(), none, none));
        }) << "validation_error";
        QTest::newRow("user report without the user") << Refusal([none](Self& t) {
            awaitTask(t.ann->moderation->report("user", "spam", none, none, none, none));
        }) << "validation_error";
        QTest::newRow("report yourself") << Refusal([none](Self& t) {
            awaitTask(t.ann->moderation->report("user", "spam", none, t.ann->id(), none, none));
        }) << "validation_error";
        // 1001 characters is the shortest comment above the limit of 1000 named in the row.
        QTest::newRow("a comment over 1000 characters") << Refusal([none](Self& t) {
            awaitTask(t.ann->moderation->report("user", "spam", QString(1001, QLatin1Char('x')),
                                                t.bob->id(), none, none));
        }) << "validation_error";
        // The group is created while the row runs, with ann and bob only. Eve gets the same code
        // as for a message that does not exist.
        QTest::newRow("a message of a chat one is not in") << Refusal([none](Self& t) {
            const QString message = t.groupMessage();
            awaitTask(t.eve->moderation->report("message", "spam", none, none, none, message));
        }) << "not_found";
        QTest::newRow("a private chat one is not in") << Refusal([none](Self& t) {
            QString group;
            t.groupMessage(&group);
            awaitTask(t.eve->moderation->report("chat", "spam", none, none, group, none));
        }) << "not_found";
        QTest::newRow("an unknown message") << Refusal([none](Self& t) {
            awaitTask(t.ann->moderation->report("message", "spam", none, none, none, "999999"));
        }) << "not_found";
    }

    void refusals() {
        QFETCH(Refusal, call);
        QFETCH(QString, code);
        // The stored function gets this object, whose sessions init() has just created for the
        // row.
        QCOMPARE(errorCode([&] { call(*this); }), code);
    }

    void injectedAndNetworkFailures() {
        // The fault is counted by path, not by method: the list request and the first block
        // request both go to /blocks and use up the two failures.
        server->faults().failNext(QStringLiteral("/blocks"), 2, 503, QStringLiteral("unavailable"));
        QCOMPARE(errorCode([&] { awaitTask(ann->moderation->listBlocks()); }),
                 QStringLiteral("unavailable"));
        QCOMPARE(errorCode([&] { awaitTask(ann->moderation->block(bob->id())); }),
                 QStringLiteral("unavailable"));
        awaitTask(ann->moderation->block(bob->id()));  // the third goes through

        // Nobody listening: a network failure.
        ModerationApi unreachable(std::make_shared<ApiClient>(
            ann->tokens, ApiClientSettings{QUrl(QStringLiteral("http://127.0.0.1:1"))}));
        // No reply exists to take a code from, so "network" comes from the client itself.
        QCOMPARE(errorCode([&] { awaitTask(unreachable.listBlocks()); }),
                 QStringLiteral("network"));
    }
};

// No window is needed, but the requests still need the event loop of a core application.
QTEST_GUILESS_MAIN(TestModerationApiServer)
#include "test_moderation_api_server.moc"
