// What the administration client puts on the wire and how it reads the replies, against a
// scripted loopback server: the exact numbers of the raw reply (5.0 is no integer), the reply
// shapes each call accepts, and failures as ApiException.
#include "await_task.h"
#include "core/api/api_client.h"
#include "core/storage/in_memory_token_storage.h"
#include "features/admin/admin_api.h"
#include "raw_http_server.h"

#include <QTest>

#include <functional>
#include <vector>

using namespace veltro;
using veltro::test::awaitTask;

namespace {

using Call = std::function<QCoro::Task<void>(AdminApi&)>;

// Gives calls with different result types the one Task<void> shape that Call needs. The result is
// dropped, but an exception from the awaited task still comes out of co_await. The task is taken
// by value so that it lives in the coroutine's own frame while it is suspended.
template <class T>
QCoro::Task<void> discard(QCoro::Task<T> task) {
    co_await std::move(task);
}

// One call with the request it must produce. The reply has to be a shape the call accepts, since a
// throwing call would end the test before anything is compared.
struct WireCase {
    const char* name;
    Call call;
    QByteArray method;
    QByteArray target;  // below /api/v1
    QByteArray body;    // empty: no body expected
    QByteArray reply;
};

// The list is built anew on each call and looked up by index, so its order must not vary between
// calls. Arguments that need escaping are chosen on purpose: the space becomes %20, the @ becomes
// %40, and the slash in "c/7" becomes %2F so that the id stays one path segment. A null query
// leaves out q altogether instead of sending it empty.
std::vector<WireCase> wireCases() {
    return {
        {"stats", [](AdminApi& a) { return discard(a.stats()); }, "GET", "/admin/stats", "", "{}"},
        {"users without a query", [](AdminApi& a) { return discard(a.users(QString())); }, "GET",
         "/admin/users?limit=100&offset=0", "", "{}"},
        {"users with a query", [](AdminApi& a) { return discard(a.users("ann b")); }, "GET",
         "/admin/users?q=ann%20b&limit=100&offset=0", "", "{}"},
        {"chats with a query", [](AdminApi& a) { return discard(a.chats("@team")); }, "GET",
         "/admin/chats?q=%40team&limit=100&offset=0", "", "{}"},
        {"chats without a query", [](AdminApi& a) { return discard(a.chats(QString())); }, "GET",
         "/admin/chats?limit=100&offset=0", "", "{}"},
        {"chat detail", [](AdminApi& a) { return discard(a.chatDetail("c/7")); }, "GET",
         "/admin/chats/c%2F7", "", "{}"},
        {"chat deletion", [](AdminApi& a) { return a.deleteChat("c7"); }, "DELETE",
         "/admin/chats/c7", "", ""},
        {"open reports", [](AdminApi& a) { return discard(a.reports()); }, "GET",
         "/admin/reports?status=open&limit=100&offset=0", "", "[]"},
        {"resolution", [](AdminApi& a) { return a.resolveReport("r1", "delete_and_ban"); }, "POST",
         "/admin/reports/r1/resolve", R"({"action":"delete_and_ban"})", "{}"},
        {"user deletion", [](AdminApi& a) { return a.deleteUser("u2"); }, "DELETE",
         "/admin/users/u2", "", ""},
        {"rights given", [](AdminApi& a) { return a.setAdmin("u2", true); }, "POST",
         "/admin/users/u2/admin", R"({"value":true})", "{}"},
        {"rights taken", [](AdminApi& a) { return a.setAdmin("u2", false); }, "POST",
         "/admin/users/u2/admin", R"({"value":false})", "{}"},
        {"ban without a body", [](AdminApi& a) { return a.ban("u2"); }, "POST",
         "/admin/users/u2/ban", "", "{}"},
        {"unban without a body", [](AdminApi& a) { return a.unban("u2"); }, "POST",
         "/admin/users/u2/unban", "", "{}"},
        {"broadcast", [](AdminApi& a) { return discard(a.broadcast("Всем привет")); }, "POST",
         "/admin/broadcast", R"({"text":"Всем привет"})", R"({"delivered":3})"},
    };
}

}  // namespace

class TestAdminWire : public QObject {
    Q_OBJECT

    struct Fixture {
        // Declaration order matters here: the client is built from the server's origin and from
        // tokens, and api from the client, so each must come after what it uses. Destruction runs
        // the other way, and the server goes last.
        test::RawHttpServer raw;
        // Read anew for each request, so a test can change the reply or the status between calls
        // on one server.
        QByteArray reply = "{}";
        int status = 200;
        std::shared_ptr<InMemoryTokenStorage> tokens = std::make_shared<InMemoryTokenStorage>();
        std::shared_ptr<ApiClient> client;
        AdminApi api;

        Fixture()
            : client(std::make_shared<ApiClient>(tokens, ApiClientSettings{QUrl(raw.origin())})),
              api(client) {
            // The handler keeps a pointer to this fixture, so the fixture must stay where it was
            // built while the server can still call it.
            raw.respond = [this](const test::RawRequest&) {
                test::RawResponse response;
                response.status = status;
                response.body = reply;
                return response;
            };
        }
    };

    // Turns the outcome into a string that QCOMPARE can show: the code of an ApiException, or "no
    // error" when the call succeeds. Exceptions of other types pass through.
    static QString codeOf(const std::function<void()>& run) {
        try {
            run();
        } catch (const ApiException& error) {
            return error.code();
        }
        return QStringLiteral("no error");
    }

private slots:
    void requestsOnTheWire_data() {
        QTest::addColumn<int>("index");
        const auto cases = wireCases();
        // Only the index goes into the table; the test fetches the case itself, with its
        // std::function, from wireCases() again.
        for (int i = 0; i < int(cases.size()); ++i) QTest::newRow(cases[i].name) << i;
    }
    void requestsOnTheWire() {
        QFETCH(int, index);
        // This must be a copy: at() returns a reference into a temporary vector that is gone at
        // the end of the statement.
        const WireCase wire = wireCases().at(index);
        Fixture f;
        // Stored before the call so that the client has an access token to send; the Authorization
        // check below depends on it.
        awaitTask(f.tokens->writeTokens(QStringLiteral("access-1"), QStringLiteral("refresh-1")));
        f.reply = wire.reply;
        awaitTask(wire.call(f.api));
        // Exactly one: a repeated request or an extra token refresh would be counted here. A
        // failed check also returns before first() could touch an empty list.
        QCOMPARE(f.raw.requests.size(), 1);
        const test::RawRequest& request = f.raw.requests.first();
        QCOMPARE(request.method, wire.method);
        QCOMPARE(request.target, "/api/v1" + wire.target);
        QCOMPARE(request.body, wire.body);
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer access-1"));
    }

    // The reply is read from its bytes: a count written 5.0 is refused, which a reader over Qt's
    // JSON values could not tell from 5.
    void integersAreReadExactly() {
        Fixture f;
        f.reply = R"({"usersTotal":5,"storageBytes":9007199254740993})";
        const AdminStats stats = awaitTask(f.api.stats());
        QCOMPARE(stats.usersTotal, 5);
        // This is 2^53 + 1. Passed through a double it would come back as 9007199254740992, one
        // less.
        QCOMPARE(stats.storageBytes, 9007199254740993LL);  // beyond a double's integers
        // One bad field fails the whole reply: the call throws instead of returning stats with a
        // zero count.
        f.reply = R"({"usersTotal":5.0})";
        QCOMPARE(codeOf([&] { awaitTask(f.api.stats()); }), QStringLiteral("unknown"));
        f.reply = R"({"delivered":2.0})";
        QCOMPARE(codeOf([&] { awaitTask(f.api.broadcast("x")); }), QStringLiteral("unknown"));
    }

    void broadcastCounts_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<qint64>("delivered");
        // The casts matter, because QTest refuses a value whose type differs from its column's,
        // and a plain 12 is an int. A missing or null count reads as 0, while a count of the wrong
        // form, such as 2.0 above, is an error.
        QTest::newRow("a count") << QByteArray(R"({"delivered":12})") << qint64(12);
        QTest::newRow("no count") << QByteArray("{}") << qint64(0);
        QTest::newRow("null") << QByteArray("null") << qint64(0);
        QTest::newRow("no body") << QByteArray("") << qint64(0);
        QTest::newRow("a null count") << QByteArray(R"({"delivered":null})") << qint64(0);
    }
    void broadcastCounts() {
        QFETCH(QByteArray, reply);
        QFETCH(qint64, delivered);
        Fixture f;
        f.reply = reply;
        QCOMPARE(awaitTask(f.api.broadcast("x")), delivered);
    }

    // Which reply shapes each read accepts; "" is success.
    void replyShapes_data() {
        // Selects the branch in replyShapes(). A name without a branch there would call nothing
        // and end as "no error".
        QTest::addColumn<QString>("call");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("code");
        QTest::newRow("stats null") << "stats" << QByteArray("null") << "unknown";
        QTest::newRow("stats an array") << "stats" << QByteArray("[]") << "unknown";
        QTest::newRow("stats not JSON") << "stats" << QByteArray("{oops") << "unknown";
        QTest::newRow("users null") << "users" << QByteArray("null") << "unknown";
        QTest::newRow("users an array") << "users" << QByteArray("[]") << "unknown";
        QTest::newRow("users empty object") << "users" << QByteArray("{}") << "";
        QTest::newRow("chats null") << "chats" << QByteArray("null") << "unknown";
        QTest::newRow("detail an array") << "detail" << QByteArray("[{}]") << "unknown";
        // Reports take null or an empty body as an empty list, whereas users and chats refuse
        // null.
        QTest::newRow("reports null") << "reports" << QByteArray("null") << "";
        QTest::newRow("reports no body") << "reports" << QByteArray("") << "";
        QTest::newRow("reports an object")
            << "reports" << QByteArray(R"({"reports":[]})") << "unknown";
        QTest::newRow("reports an element not an object")
            << "reports" << QByteArray("[1]") << "unknown";
        // One malformed element fails the whole list; the entry before it is not returned on its
        // own.
        QTest::newRow("reports a malformed resolvedAt")
            << "reports" << QByteArray(R"([{"id":"1"},{"id":"2","resolvedAt":"later"}])")
            << "unknown";
        QTest::newRow("users isAdmin as text is no administrator, no failure")
            << "users" << QByteArray(R"({"users":[{"id":"1","isAdmin":"true"}]})") << "";
        QTest::newRow("refusal with envelope")
            << "users" << QByteArray(R"({"error":{"code":"forbidden","message":"no"}})")
            << "forbidden";
    }
    void replyShapes() {
        QFETCH(QString, call);
        QFETCH(QByteArray, reply);
        QFETCH(QString, code);
        Fixture f;
        f.reply = reply;
        // All other rows are sent with status 200, so their "unknown" comes from reading the body
        // and not from the status.
        if (code == QLatin1String("forbidden")) f.status = 403;
        const auto run = [&] {
            if (call == QLatin1String("stats"))
                awaitTask(f.api.stats());
            else if (call == QLatin1String("users")) {
                const AdminUserList list = awaitTask(f.api.users(QString()));
                // QVERIFY returns from the lambda only, not from the test, but the failure is
                // still recorded.
                for (const AdminUser& user : list.users) QVERIFY(!user.isAdmin);
            } else if (call == QLatin1String("chats"))
                awaitTask(f.api.chats(QString()));
            else if (call == QLatin1String("detail"))
                awaitTask(f.api.chatDetail("c1"));
            else if (call == QLatin1String("reports"))
                QCOMPARE(awaitTask(f.api.reports()).size(), 0);
        };
        QCOMPARE(codeOf(run), code.isEmpty() ? QStringLiteral("no error") : code);
    }

    // Replies that are not read are success in any shape; failures are mapped alike.
    void unreadRepliesAndFailures() {
        Fixture f;
        // These calls run outside codeOf, so an ApiException would escape and fail the test.
        for (const QByteArray& reply : {QByteArray("[1,2]"), QByteArray(""), QByteArray("null")}) {
            f.reply = reply;
            awaitTask(f.api.ban("u2"));
            awaitTask(f.api.deleteChat("c1"));
            awaitTask(f.api.resolveReport("r1", "dismiss"));
        }
        // The made-up code "boom" shows that the code is taken from the envelope and not derived
        // from the 500. It holds for calls that ignore a successful reply and for broadcast, which
        // reads it.
        f.status = 500;
        f.reply = R"({"error":{"code":"boom","message":"down"}})";
        QCOMPARE(codeOf([&] { awaitTask(f.api.unban("u2")); }), QStringLiteral("boom"));
        QCOMPARE(codeOf([&] { awaitTask(f.api.setAdmin("u2", true)); }), QStringLiteral("boom"));
        QCOMPARE(codeOf([&] { awaitTask(f.api.broadcast("x")); }), QStringLiteral("boom"));
    }
};

QTEST_GUILESS_MAIN(TestAdminWire)
#include "test_admin_wire.moc"
