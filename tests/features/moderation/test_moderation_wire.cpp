// What the moderation client puts on the wire and how it reads the blocked list in every shape,
// against a scripted loopback server.
#include "await_task.h"
#include "core/api/api_client.h"
#include "core/storage/in_memory_token_storage.h"
#include "features/moderation/moderation_api.h"
#include "raw_http_server.h"

#include <QTest>

#include <functional>
#include <vector>

using namespace veltro;
using veltro::test::awaitTask;

namespace {

using Call = std::function<QCoro::Task<void>(ModerationApi&)>;

// One client call together with the exact request it should produce. The rows are read by
// requestsOnTheWire.
struct WireCase {
    const char* name;
    // Takes the API as an argument because the table is built before the fixture that owns it.
    Call call;
    QByteArray method;
    QByteArray target;  // below /api/v1
    QByteArray body;    // empty: no body expected
};

// Adapts listBlocks to Call, which needs a task without a result: it waits for the list and drops
// it.
QCoro::Task<void> list(ModerationApi& api) {
    co_await api.listBlocks();
}

// Builds the same table in the same order on every call, which lets the test pick a row by index.
// Bodies are compared byte for byte, so the key order is part of the expectation: type, user,
// chat, message, reason, comment.
std::vector<WireCase> wireCases() {
    const auto none = std::nullopt;
    return {
        {"block", [](ModerationApi& m) { return m.block("u2"); }, "POST", "/blocks",
         R"({"userId":"u2"})"},
        {"unblock", [](ModerationApi& m) { return m.unblock("u2"); }, "DELETE", "/blocks/u2", ""},
        {"unblock escapes the id", [](ModerationApi& m) { return m.unblock("a/b?c"); }, "DELETE",
         "/blocks/a%2Fb%3Fc", ""},
        {"list", [](ModerationApi& m) { return list(m); }, "GET", "/blocks", ""},
        {"user report with a trimmed comment",
         [none](ModerationApi& m) {
             // Spaces and the line break are removed at both ends only; those between the words
             // stay.
             return m.report("user", "spam", QStringLiteral("  too many ads \n"), "u2", none, none);
         },
         "POST", "/reports",
         R"({"targetType":"user","targetUserId":"u2","reason":"spam","comment":"too many ads"})"},
        {"a blank comment is left out",
         [none](ModerationApi& m) {
             // Nothing remains after trimming, so the key is omitted and not sent as an empty
             // string.
             return m.report("user", "abuse", QStringLiteral("   "), "u2", none, none);
         },
         "POST", "/reports", R"({"targetType":"user","targetUserId":"u2","reason":"abuse"})"},
        {"message report names only the message",
         [none](ModerationApi& m) {
             return m.report("message", "violence", none, none, none, "m9");
         },
         "POST", "/reports",
         R"({"targetType":"message","targetMessageId":"m9","reason":"violence"})"},
        {"chat report, empty ids left out",
         [](ModerationApi& m) {
             // QString() here is an optional that holds an empty string, which differs from
             // nullopt. Both must leave the key out.
             return m.report("chat", "other", QStringLiteral("fake"), QString(), "c7", QString());
         },
         "POST", "/reports",
         R"({"targetType":"chat","targetChatId":"c7","reason":"other","comment":"fake"})"},
        {"every id in order",
         [](ModerationApi& m) { return m.report("user", "csam", std::nullopt, "u2", "c7", "m9"); },
         "POST", "/reports",
         R"({"targetType":"user","targetUserId":"u2","targetChatId":"c7","targetMessageId":"m9","reason":"csam"})"},
    };
}

}  // namespace

class TestModerationWire : public QObject {
    Q_OBJECT

    struct Fixture {
        // Must stay the first member: members are initialised in order of declaration, and the
        // client takes its address from this server.
        test::RawHttpServer raw;
        // Read each time a request is answered, so a test may change the reply and the status
        // between calls.
        QByteArray reply = "{}";
        int status = 200;
        std::shared_ptr<InMemoryTokenStorage> tokens = std::make_shared<InMemoryTokenStorage>();
        std::shared_ptr<ApiClient> client;
        // Declared after the client it is constructed from.
        ModerationApi api;

        Fixture()
            : client(std::make_shared<ApiClient>(tokens, ApiClientSettings{QUrl(raw.origin())})),
              api(client) {
            // The handler captures this, so a fixture has to stay where it was created; the tests
            // keep it as a local variable.
            raw.respond = [this](const test::RawRequest&) {
                test::RawResponse response;
                response.status = status;
                response.body = reply;
                return response;
            };
        }
    };

    // Gives "no error" when nothing was thrown, so an unexpected success fails the comparison
    // instead of passing unnoticed.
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
        // Only the index goes into the row, which spares the case type and its function from being
        // registered as a metatype.
        for (int i = 0; i < int(cases.size()); ++i) QTest::newRow(cases[i].name) << i;
    }

    void requestsOnTheWire() {
        QFETCH(int, index);
        // Copied, because the table is a temporary and a reference into it would dangle after this
        // line.
        const WireCase wire = wireCases().at(index);
        Fixture f;
        // The list call accepts an array but not an object: "{}" would end it with "unknown"
        // before the request could be checked.
        f.reply = wire.method == "GET" ? "[]" : "{}";
        awaitTask(wire.call(f.api));
        // Exactly one request, so a hidden retry or an extra call would fail the row.
        QCOMPARE(f.raw.requests.size(), 1);
        const test::RawRequest& request = f.raw.requests.first();
        QCOMPARE(request.method, wire.method);
        // The table leaves out the common prefix: "/blocks/u2" is expected here as
        // "/api/v1/blocks/u2".
        QCOMPARE(request.target, "/api/v1" + wire.target);
        QCOMPARE(request.body, wire.body);
        // Looks for a part of the value only, so an added charset does not matter.
        if (!wire.body.isEmpty()) QVERIFY(request.header("Content-Type").contains("json"));
    }

    // The replies of block, unblock and report are not read: any body, or none, is success.
    void unreadRepliesAreSuccessInAnyShape() {
        Fixture f;
        for (const QByteArray& reply : {QByteArray("[1,2]"), QByteArray(""), QByteArray("null")}) {
            f.reply = reply;
            awaitTask(f.api.block("u2"));
            awaitTask(f.api.unblock("u2"));
            awaitTask(f.api.report("user", "spam", std::nullopt, "u2", std::nullopt, std::nullopt));
        }
        // Three reply shapes times three calls.
        QCOMPARE(f.raw.requests.size(), 9);
    }

    void blockedListReadsEachField() {
        Fixture f;
        // The entries cover the loose cases: a numeric id 17 becomes the text "17", a null or
        // absent name or username becomes an empty string, and a null or absent avatar key becomes
        // nullopt.
        f.reply =
            R"([{"id":17,"username":"bob","name":null,"avatarKey":"k1"},)"
            R"({"id":"u3","name":"Ева"},{"id":"u4","username":"dan","name":"Дэн","avatarKey":null}])";
        const QList<BlockedUser> users = awaitTask(f.api.listBlocks());
        const QList<BlockedUser> expected{
            {QStringLiteral("17"), QStringLiteral("bob"), QString(), QStringLiteral("k1")},
            {QStringLiteral("u3"), QString(), QStringLiteral("Ева"), std::nullopt},
            {QStringLiteral("u4"), QStringLiteral("dan"), QStringLiteral("Дэн"), std::nullopt},
        };
        QCOMPARE(users, expected);
        // The null name gives way to the username, while Дэн below has both and shows the name.
        QCOMPARE(users[0].displayName(), QStringLiteral("bob"));
        QCOMPARE(users[2].displayName(), QStringLiteral("Дэн"));
    }

    void blockedListShapes_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");  // "" when the read gives an empty list
        QTest::newRow("null is an empty list") << QByteArray("null") << 200 << QString();
        QTest::newRow("no body is an empty list") << QByteArray("") << 200 << QString();
        QTest::newRow("empty array") << QByteArray("[]") << 200 << QString();
        QTest::newRow("an object") << QByteArray(R"({"blocks":[]})") << 200 << "unknown";
        QTest::newRow("a text") << QByteArray(R"("none")") << 200 << "unknown";
        // One bad element fails the whole read; the valid "u2" before it is not returned as a
        // partial list.
        QTest::newRow("an element that is not an object")
            << QByteArray(R"([{"id":"u2"},"u3"])") << 200 << "unknown";
        // Stricter than for the id, where a number is accepted and turned into text.
        QTest::newRow("an avatar key that is not a string")
            << QByteArray(R"([{"id":"u2","avatarKey":5}])") << 200 << "unknown";
        QTest::newRow("refusal with envelope")
            << QByteArray(R"({"error":{"code":"forbidden","message":"no"}})") << 403 << "forbidden";
        // The body holds no error code to read, so the client falls back to "unknown".
        QTest::newRow("refusal without envelope") << QByteArray("<html>") << 502 << "unknown";
    }

    void blockedListShapes() {
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(QString, code);
        Fixture f;
        f.reply = reply;
        f.status = status;
        // An empty code marks a row that must succeed; an exception there would fail the test.
        if (code.isEmpty()) {
            QCOMPARE(awaitTask(f.api.listBlocks()).size(), 0);
        } else {
            QCOMPARE(codeOf([&] { awaitTask(f.api.listBlocks()); }), code);
        }
    }

    void failuresReachTheCallerAsApiException() {
        Fixture f;
        // The body matters again once the status is an error: its code must come through, although
        // these three calls ignore the body of a success.
        f.status = 500;
        f.reply = R"({"error":{"code":"boom","message":"down"}})";
        QCOMPARE(codeOf([&] { awaitTask(f.api.block("u2")); }), QStringLiteral("boom"));
        QCOMPARE(codeOf([&] { awaitTask(f.api.unblock("u2")); }), QStringLiteral("boom"));
        QCOMPARE(codeOf([&] {
                     awaitTask(f.api.report("chat", "spam", std::nullopt, std::nullopt, "c1",
                                            std::nullopt));
                 }),
                 QStringLiteral("boom"));
    }
};

// Runs without a GUI; the loopback server and the client share this process and its event loop.
QTEST_GUILESS_MAIN(TestModerationWire)
#include "test_moderation_wire.moc"
