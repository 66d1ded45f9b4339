// The contact list over REST: made by dialogs, read per user in name order with what another
// user may see, removed one side at a time, and every request that names no contact of the
// caller refused.
#include "server_test_client.h"
#include "stand_in_server.h"

#include <QtTest>

using namespace veltro::server;
using namespace veltro::server::testing;

class TestServerContacts : public QObject {
    Q_OBJECT

    std::unique_ptr<StandInServer> server;
    std::unique_ptr<HttpClient> http;
    TestAccount alice, bob, carol;

    QStringList contactIds(const TestAccount& who) {
        QStringList ids;
        for (const QJsonValue& contact :
             http->call("GET", "/contacts", {}, who.accessToken).array()) {
            ids << contact.toObject().value("id").toString();
        }
        return ids;
    }
    void dialog(const TestAccount& from, const TestAccount& to) {
        QCOMPARE(http->call("POST", "/chats", QJsonObject{{"type", "dialog"}, {"userId", to.id}},
                            from.accessToken)
                     .status,
                 200);
    }

private slots:
    void init() {
        server = std::make_unique<StandInServer>();
        QVERIFY(server->start());
        http = std::make_unique<HttpClient>(server->origin());
        alice = server->createAccount("alice@veltro.test", "alice", "alice-pass", "Alice");
        bob = server->createAccount("bob@veltro.test", "bob", "bob-pass", "Bob");
        carol = server->createAccount("carol@veltro.test", "carol", "carol-pass", "");
    }
    void cleanup() {
        http.reset();
        server.reset();
    }

    void dialogsMakeContactsOnBothSidesInNameOrder() {
        QVERIFY(contactIds(alice).isEmpty());
        dialog(alice, bob);
        dialog(alice, carol);
        QCOMPARE(contactIds(alice), (QStringList{carol.id, bob.id}));  // "" before "Bob"
        QCOMPARE(contactIds(bob), QStringList{alice.id});
        const QJsonObject shown =
            http->call("GET", "/contacts", {}, alice.accessToken).array()[1].toObject();
        QCOMPARE(shown.value("username").toString(), QStringLiteral("bob"));
        QCOMPARE(shown.value("name").toString(), QStringLiteral("Bob"));
        // Another user's private fields stay hidden.
        QCOMPARE(shown.value("email").toString(), QString());
        QVERIFY(shown.value("phone").isNull());
    }

    void removingTakesOneSideOnly() {
        dialog(alice, bob);
        const auto removed = http->call("DELETE", "/contacts/" + bob.id, {}, alice.accessToken);
        QCOMPARE(removed.status, 200);
        QVERIFY(contactIds(alice).isEmpty());
        QCOMPARE(contactIds(bob), QStringList{alice.id});
    }

    void removalsOfNoContactAreRefused_data() {
        QTest::addColumn<QString>("id");
        QTest::newRow("a user who is not a contact") << "carol";
        QTest::newRow("oneself") << "alice";
        QTest::newRow("nobody") << "999";
        QTest::newRow("not an id") << "bob-x";
        QTest::newRow("negative") << "-1";
    }
    void removalsOfNoContactAreRefused() {
        QFETCH(QString, id);
        dialog(alice, bob);
        const QHash<QString, QString> ids{{"carol", carol.id}, {"alice", alice.id}};
        const auto refused =
            http->call("DELETE", "/contacts/" + ids.value(id, id), {}, alice.accessToken);
        QCOMPARE(refused.status, 404);
        QCOMPARE(refused.errorCode(), QStringLiteral("not_found"));
        QCOMPARE(contactIds(alice), QStringList{bob.id});
    }

    void everyContactRequestNeedsASignedInUser() {
        dialog(alice, bob);
        QCOMPARE(http->call("GET", "/contacts").status, 401);
        QCOMPARE(http->call("DELETE", "/contacts/" + bob.id).status, 401);
        QCOMPARE(http->call("GET", "/contacts", {}, "not-a-token").status, 401);
        QCOMPARE(contactIds(alice), QStringList{bob.id});
    }
};

QTEST_GUILESS_MAIN(TestServerContacts)
#include "test_server_contacts.moc"
