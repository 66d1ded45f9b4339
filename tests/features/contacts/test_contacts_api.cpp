// What the contacts client sends and how it reads every reply shape, against a scripted loopback
// server: the server's own answer has one shape, the client accepts both.
#include "await_task.h"
#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/storage/in_memory_token_storage.h"
#include "features/contacts/data/contacts_api.h"
#include "raw_http_server.h"

#include <QTest>

using namespace veltro;
using veltro::test::awaitTask;

// Checks the contacts client through real HTTP round trips to a loopback server that answers with
// whatever reply the test has set. Each test builds its own Fixture, sets the reply, awaits a
// call, then looks at the parsed result, the recorded request or the exception. Replies with
// nothing to list give an empty result, while malformed ones throw, so a half-read list isn't
// handed back.
class TestContactsApi : public QObject {
    Q_OBJECT

    struct Fixture {
        // Declared before the client, which is built from this server's origin: members are
        // initialised in declaration order. tokens stands before the client for the same reason.
        test::RawHttpServer raw;
        test::RawResponse reply;
        std::shared_ptr<InMemoryTokenStorage> tokens = std::make_shared<InMemoryTokenStorage>();
        std::shared_ptr<ApiClient> client;
        ContactsApi contacts;

        Fixture()
            : client(std::make_shared<ApiClient>(tokens, ApiClientSettings{QUrl(raw.origin())})),
              contacts(client) {
            // The reply is copied at each request, so a test can set it after construction. The
            // lambda holds this very object, so a Fixture must not be copied or moved.
            raw.respond = [this](const test::RawRequest&) { return reply; };
        }
    };

    static QStringList idsOf(const QList<User>& users) {
        QStringList ids;
        for (const User& user : users) ids << user.id;
        return ids;
    }

private slots:
    void listReadsBothShapes_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("ids");
        // The second id is a JSON number and still has to read as the string 3.
        const QByteArray two =
            "[{\"id\":\"2\",\"username\":\"bob\",\"name\":\"Bob\"},"
            "{\"id\":3,\"username\":\"amy\",\"name\":null}]";
        QTest::newRow("array") << two << QStringList{"2", "3"};
        QTest::newRow("object") << "{\"contacts\":" + two + "}" << QStringList{"2", "3"};
        QTest::newRow("empty array") << QByteArray("[]") << QStringList{};
        QTest::newRow("empty contacts") << QByteArray("{\"contacts\":[]}") << QStringList{};
        // A missing, null or empty list all mean no contacts here, not an error.
        QTest::newRow("object without contacts") << QByteArray("{}") << QStringList{};
        QTest::newRow("null contacts") << QByteArray("{\"contacts\":null}") << QStringList{};
        QTest::newRow("null body") << QByteArray("null") << QStringList{};
        QTest::newRow("no body") << QByteArray() << QStringList{};
    }
    void listReadsBothShapes() {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, ids);
        Fixture f;
        f.reply.body = body;
        const QList<User> users = awaitTask(f.contacts.list());
        QCOMPARE(idsOf(users), ids);
        QCOMPARE(f.raw.requests.size(), 1);
        QCOMPARE(f.raw.requests[0].method, QByteArray("GET"));
        QCOMPARE(f.raw.requests[0].target, QByteArray("/api/v1/contacts"));
        if (!users.isEmpty()) {
            QCOMPARE(users[0].name, QStringLiteral("Bob"));
            QCOMPARE(users[1].name, QString());  // a null name reads as empty
            QCOMPARE(users[1].username, QStringLiteral("amy"));
        }
    }

    void otherBodiesFailTheWholeList_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("number") << QByteArray("3");
        QTest::newRow("text") << QByteArray("\"contacts\"");
        QTest::newRow("contacts not a list") << QByteArray("{\"contacts\":{\"id\":\"2\"}}");
        // One bad element spoils the whole list: the good contact before it isn't returned by
        // itself.
        QTest::newRow("element not an object") << QByteArray("[{\"id\":\"2\"},\"3\"]");
        QTest::newRow("element with a bad field") << QByteArray("[{\"id\":\"2\",\"bio\":5}]");
    }
    void otherBodiesFailTheWholeList() {
        QFETCH(QByteArray, body);
        Fixture f;
        f.reply.body = body;
        try {
            awaitTask(f.contacts.list());
            // Reached only if list() returned. QFAIL records the failure and leaves the method
            // without throwing, so the handler below doesn't run.
            QFAIL("a malformed list was read");
        } catch (const ApiException& error) {
            // The reply carries no error code of its own, so the client reports unknown.
            QCOMPARE(error.code(), QStringLiteral("unknown"));
        }
    }

    void removeSendsDeleteWithTheIdAsOnePathSegment() {
        Fixture f;
        f.reply.body = "[1,\"of any shape\"]";  // the reply is not read
        awaitTask(f.contacts.remove(QStringLiteral("42")));
        // Sent as it stands, this id would lead to /api/v1/users/me, since each .. removes one
        // segment: first 7, then contacts.
        awaitTask(f.contacts.remove(QStringLiteral("7/../../users/me")));
        QCOMPARE(f.raw.requests.size(), 2);
        QCOMPARE(f.raw.requests[0].method, QByteArray("DELETE"));
        QCOMPARE(f.raw.requests[0].target, QByteArray("/api/v1/contacts/42"));
        // Nothing after the prefix may contain a slash, so the whole id stays a single segment.
        QVERIFY(
            !f.raw.requests[1].target.mid(QByteArray("/api/v1/contacts/").size()).contains('/'));
    }

    void failuresArriveAsApiExceptions_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("envelope")
            << 404
            << QByteArray("{\"error\":{\"code\":\"not_found\",\"message\":\"no such contact\"}}")
            << "not_found"
            << "no such contact";
        // With no body to read, the message is made from the status: 500 gives HTTP 500.
        QTest::newRow("bare status") << 500 << QByteArray() << "unknown"
                                     << "HTTP 500";
    }
    void failuresArriveAsApiExceptions() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, code);
        QFETCH(QString, message);
        Fixture f;
        f.reply.status = status;
        f.reply.body = body;
        // Both calls get the same reply: remove() ignores the body of a success but still has to
        // read that of a failure.
        for (const bool removing : {false, true}) {
            try {
                if (removing) {
                    awaitTask(f.contacts.remove(QStringLiteral("2")));
                } else {
                    awaitTask(f.contacts.list());
                }
                QFAIL("a failure was taken for an answer");
            } catch (const ApiException& error) {
                QCOMPARE(error.code(), code);
                QCOMPARE(error.message(), message);
            }
        }
    }
};

// Nothing here draws, so a core application with its event loop is enough.
QTEST_GUILESS_MAIN(TestContactsApi)
#include "test_contacts_api.moc"
