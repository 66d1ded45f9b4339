// What the chats and folders clients put on the wire and how they read replies of every shape,
// against a scripted loopback server.
#include "await_task.h"
#include "core/api/api_client.h"
#include "core/storage/in_memory_token_storage.h"
#include "features/chats/data/chats_api.h"
#include "features/chats/data/folders_api.h"
#include "raw_http_server.h"

#include <QTest>

#include <functional>
#include <vector>

using namespace veltro;
using veltro::test::awaitTask;

namespace {

// Replies for calls that parse a single object. The wire cases look only at the request, yet the
// call still reads its reply, so a body it could not read would throw before the request is
// compared.
const QByteArray kChat = R"({"id":"7","type":"group","title":"Team","lastSeq":3})";
const QByteArray kUser = R"({"id":"u2","username":"bob","name":"Bob"})";
const QByteArray kFolder = R"({"id":"f1","name":"Work","position":0,"chatIds":["7"]})";

// Erases the result type, so calls that return chats, lists or maps all fit the one Call
// signature. The task is taken by value and lives in this coroutine's frame for the whole await; a
// reference could dangle once the calling lambda has returned. Exceptions still pass through
// co_await to the caller.
template <class T>
QCoro::Task<void> discard(QCoro::Task<T> task) {
    co_await std::move(task);
}

using Call = std::function<QCoro::Task<void>(ChatsApi&, FoldersApi&)>;

// One call with the request it must produce. The comparison is exact, so body spells out key order
// and spacing as the client writes them, and target keeps its percent escapes.
struct WireCase {
    const char* name;
    Call call;
    QByteArray method;
    QByteArray target;  // below /api/v1
    QByteArray body;    // empty: no body expected
    QByteArray reply;   // what the server answers with
};

// Builds the whole table anew on each call. The data function and the test function both call it
// and share only a row index, so the order must not depend on anything that changes between calls.
// A new client method is covered by adding a row here; nothing else has to change.
std::vector<WireCase> wireCases() {
    return {
        {"getChats", [](ChatsApi& c, FoldersApi&) { return discard(c.getChats()); }, "GET",
         "/chats", "", "[]"},
        {"createDialog", [](ChatsApi& c, FoldersApi&) { return discard(c.createDialog("u2")); },
         "POST", "/chats", R"({"type":"dialog","userId":"u2"})", kChat},
        {"createGroup",
         [](ChatsApi& c, FoldersApi&) {
             // Member ids go out in the order given, after type and title. The creator's own id is
             // not added by the client: two ids in, two ids in the body.
             return discard(c.createGroup({"u2", "u3"}, "Team"));
         },
         "POST", "/chats", R"({"type":"group","title":"Team","memberIds":["u2","u3"]})", kChat},
        {"createChannel with username",
         [](ChatsApi& c, FoldersApi&) { return discard(c.createChannel("News", "news")); }, "POST",
         "/chats", R"({"type":"channel","title":"News","username":"news"})", kChat},
        {"createChannel with empty username",
         [](ChatsApi& c, FoldersApi&) { return discard(c.createChannel("News", QString())); },
         "POST", "/chats", R"({"type":"channel","title":"News"})", kChat},
        {"createChannel without username",
         [](ChatsApi& c, FoldersApi&) { return discard(c.createChannel("News")); }, "POST",
         "/chats", R"({"type":"channel","title":"News"})", kChat},
        {"createSavedMessages",
         [](ChatsApi& c, FoldersApi&) { return discard(c.createSavedMessages()); }, "POST",
         "/chats/saved", "", kChat},
        {"messagesAfter",
         [](ChatsApi& c, FoldersApi&) { return discard(c.messagesAfter("7", 12)); }, "GET",
         "/chats/7/messages?after_seq=12&limit=100", "", "[]"},
        {"messagesBefore default limit",
         [](ChatsApi& c, FoldersApi&) { return discard(c.messagesBefore("7", 40)); }, "GET",
         "/chats/7/messages?before_seq=40&limit=50", "", "[]"},
        {"messagesBefore limit",
         [](ChatsApi& c, FoldersApi&) { return discard(c.messagesBefore("7", 40, 100)); }, "GET",
         "/chats/7/messages?before_seq=40&limit=100", "", "[]"},
        {"messagesUpdatedAfter",
         [](ChatsApi& c, FoldersApi&) {
             // The value does not fit in 32 bits (the unsigned limit is 4294967295), so this row
             // also catches a timestamp narrowed to int or printed in exponent form on its way
             // into the query.
             return discard(c.messagesUpdatedAfter("7", 1700000000123));
         },
         "GET", "/chats/7/messages?updated_after=1700000000123&limit=100", "", "[]"},
        {"readCounts", [](ChatsApi& c, FoldersApi&) { return discard(c.readCounts("7", 1, 30)); },
         "GET", "/chats/7/read-counts?fromSeq=1&toSeq=30", "", "{}"},
        {"searchMessages",
         [](ChatsApi& c, FoldersApi&) { return discard(c.searchMessages("7", "hello")); }, "GET",
         "/chats/7/messages/search?q=hello", "", "[]"},
        {"searchUsers", [](ChatsApi& c, FoldersApi&) { return discard(c.searchUsers("bob")); },
         "GET", "/users/search?q=bob", "", "[]"},
        {"getUser with an id that needs escaping",
         [](ChatsApi& c, FoldersApi&) { return discard(c.getUser("a/b?c")); }, "GET",
         "/users/a%2Fb%3Fc", "", kUser},
        {"searchChannels",
         [](ChatsApi& c, FoldersApi&) { return discard(c.searchChannels("new")); }, "GET",
         "/channels/search?q=new", "", "[]"},
        {"getChannelByUsername",
         [](ChatsApi& c, FoldersApi&) { return discard(c.getChannelByUsername("news")); }, "GET",
         "/channels/news", "", kChat},
        {"subscribeChannel",
         [](ChatsApi& c, FoldersApi&) { return discard(c.subscribeChannel("7")); }, "POST",
         "/chats/7/subscribe", "", kChat},
        {"unsubscribeChannel", [](ChatsApi& c, FoldersApi&) { return c.unsubscribeChannel("7"); },
         "DELETE", "/chats/7/subscribe", "", ""},
        {"deleteChannel", [](ChatsApi& c, FoldersApi&) { return c.deleteChannel("7"); }, "DELETE",
         "/chats/7", "", ""},
        {"setChatState muted only",
         [](ChatsApi& c, FoldersApi&) { return c.setChatState("7", std::nullopt, true); }, "PATCH",
         "/chats/7/state", R"({"muted":true})", ""},
        {"setChatState all flags",
         [](ChatsApi& c, FoldersApi&) { return c.setChatState("7", true, false, true); }, "PATCH",
         "/chats/7/state", R"({"pinned":true,"muted":false,"archived":true})", ""},
        {"setChatState no flags", [](ChatsApi& c, FoldersApi&) { return c.setChatState("7"); },
         "PATCH", "/chats/7/state", "{}", ""},
        {"setChatAvatar",
         [](ChatsApi& c, FoldersApi&) { return discard(c.setChatAvatar("7", "k1")); }, "PATCH",
         "/chats/7", R"({"avatarKey":"k1"})", kChat},
        {"setChatAvatar removed",
         [](ChatsApi& c, FoldersApi&) { return discard(c.setChatAvatar("7", std::nullopt)); },
         "PATCH", "/chats/7", R"({"avatarKey":null})", kChat},
        {"renameGroup", [](ChatsApi& c, FoldersApi&) { return c.renameGroup("7", "New"); }, "PATCH",
         "/chats/7", R"({"title":"New"})", ""},
        {"addMember", [](ChatsApi& c, FoldersApi&) { return c.addMember("7", "u2"); }, "POST",
         "/chats/7/members", R"({"userId":"u2"})", ""},
        {"removeMember", [](ChatsApi& c, FoldersApi&) { return c.removeMember("7", "u2"); },
         "DELETE", "/chats/7/members/u2", "", ""},
        {"closePoll", [](ChatsApi& c, FoldersApi&) { return c.closePoll("p1"); }, "POST",
         "/polls/p1/close", "", ""},
        {"folders list", [](ChatsApi&, FoldersApi& f) { return discard(f.list()); }, "GET",
         "/folders", "", "[]"},
        {"folder create without emoji",
         [](ChatsApi&, FoldersApi& f) { return discard(f.create("Work")); }, "POST", "/folders",
         R"({"name":"Work"})", kFolder},
        {"folder create with emoji",
         [](ChatsApi&, FoldersApi& f) { return discard(f.create("Work", "\u2605")); }, "POST",
         "/folders", "{\"name\":\"Work\",\"emoji\":\"\u2605\"}", kFolder},
        {"folder update with cleared emoji",
         [](ChatsApi&, FoldersApi& f) { return f.update("f1", "Work", QString()); }, "PATCH",
         "/folders/f1", R"({"name":"Work","emoji":""})", ""},
        {"folder setChats",
         [](ChatsApi&, FoldersApi& f) {
             // Ids stay JSON strings even when they look like numbers. The next row passes an
             // empty list and expects "chatIds":[], since dropping the key would not tell the
             // server to empty the folder.
             return f.setChats("f1", {"7", "9"});
         },
         "PUT", "/folders/f1/chats", R"({"chatIds":["7","9"]})", ""},
        {"folder setChats empty", [](ChatsApi&, FoldersApi& f) { return f.setChats("f1", {}); },
         "PUT", "/folders/f1/chats", R"({"chatIds":[]})", ""},
        {"folder delete", [](ChatsApi&, FoldersApi& f) { return f.deleteFolder("f1"); }, "DELETE",
         "/folders/f1", "", ""},
    };
}

}  // namespace

// Each test function builds its own Fixture, so recorded requests and scripted replies never leak
// from one test or data row into the next. Most tests set a reply, await a call and compare either
// the parsed value or the error code.
class TestChatsApiWire : public QObject {
    Q_OBJECT

    struct Fixture {
        // Declared first because members are initialised in declaration order and the client's
        // settings need raw.origin(). It is also destroyed last, after the clients that talk to
        // it.
        test::RawHttpServer raw;
        // Body served for each request until a test assigns another one. Left untouched it is
        // empty, which stands for a reply with no body.
        QByteArray reply;
        std::shared_ptr<InMemoryTokenStorage> tokens = std::make_shared<InMemoryTokenStorage>();
        // Shared by both API objects, and declared ahead of them because their constructors
        // receive it.
        std::shared_ptr<ApiClient> client;
        ChatsApi chats;
        FoldersApi folders;

        Fixture()
            : client(std::make_shared<ApiClient>(tokens, ApiClientSettings{QUrl(raw.origin())})),
              chats(client),
              folders(client) {
            // The lambda captures this and reads reply when a request arrives, not when the
            // fixture is built. That lets a test change reply between two calls, but it also ties
            // the responder to this address: a copied or moved Fixture would still serve the old
            // object's reply.
            raw.respond = [this](const test::RawRequest&) {
                // Only the body is filled in. The status keeps the default of RawResponse, which
                // the client takes as success even when the body is empty.
                test::RawResponse response;
                response.body = reply;
                return response;
            };
        }
    };

    // Reduces a call to a string that one QCOMPARE can check, for success and failure alike. Only
    // ApiException is turned into its code; another exception type passes through and is not
    // mistaken for an API error.
    static QString codeOf(const std::function<void()>& run) {
        try {
            run();
        } catch (const ApiException& error) {
            return error.code();
        }
        // Reached only if run() returned normally. The text is a marker of this helper, not a code
        // from the client.
        return QStringLiteral("no error");
    }

private slots:
    void requestsOnTheWire_data() {
        QTest::addColumn<int>("index");
        const auto cases = wireCases();
        // The row carries an index rather than the case itself, because a QTest column needs a
        // type known to Qt's meta-type system and WireCase holds a std::function.
        for (int i = 0; i < int(cases.size()); ++i) QTest::newRow(cases[i].name) << i;
    }

    void requestsOnTheWire() {
        QFETCH(int, index);
        // Copied on purpose: at() returns a reference into a temporary vector that is gone at the
        // end of this statement.
        const WireCase wire = wireCases().at(index);
        Fixture f;
        f.reply = wire.reply;
        awaitTask(wire.call(f.chats, f.folders));
        // Exactly one request, so a retry, a token refresh or a follow-up fetch would fail the
        // row. It also guards first() below against an empty list.
        QCOMPARE(f.raw.requests.size(), 1);
        const test::RawRequest& request = f.raw.requests.first();
        QCOMPARE(request.method, wire.method);
        // The target is compared as sent, before any decoding. For getUser("a/b?c") it must be
        // /api/v1/users/a%2Fb%3Fc; an unescaped slash or question mark would address another route
        // or start a query.
        QCOMPARE(request.target, "/api/v1" + wire.target);
        // Tells a key left out from a key sent as null or empty: an empty channel username is
        // omitted, a removed avatar is null and a cleared folder emoji is "". A row with an empty
        // body demands that nothing was sent.
        QCOMPARE(request.body, wire.body);
        // Checked only when there is a body to describe. A substring is enough, so a charset
        // parameter after the media type does not matter.
        if (!wire.body.isEmpty()) QVERIFY(request.header("Content-Type").contains("json"));
    }

    // Lists: no body is an empty list; another shape fails as unknown. An element that is not
    // an object fails the channel and folder lists and is skipped in chats and messages.
    void listReplies_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("count");         // -1: the call fails with "unknown"
        QTest::addColumn<int>("chatsOrPages");  // the same for the chat list and message pages
        QTest::newRow("no body") << QByteArray() << 0 << 0;
        QTest::newRow("null") << QByteArray("null") << 0 << 0;
        QTest::newRow("object") << QByteArray("{}") << -1 << -1;
        QTest::newRow("text") << QByteArray(R"("x")") << -1 << -1;
        // The one row where the two columns differ: for [1] the channel and folder lists throw,
        // while chats and messages drop the number and return an empty list.
        QTest::newRow("number element") << QByteArray("[1]") << -1 << 0;
        // Each element must read as a chat, a message (which needs its "seq"), a channel hit
        // and a folder alike.
        QTest::newRow("two elements")
            << QByteArray(R"([{"id":"1","seq":1},{"id":"2","seq":2}])") << 2 << 2;
    }

    void listReplies() {
        QFETCH(QByteArray, reply);
        QFETCH(int, count);
        QFETCH(int, chatsOrPages);
        Fixture f;
        f.reply = reply;
        // Turns a column value into the expected outcome: -1 becomes "unknown", while 0 and above
        // become "no error".
        const auto expect = [](int n) {
            return n < 0 ? QStringLiteral("unknown") : QStringLiteral("no error");
        };
        // Assigned inside the lambdas only after a call succeeds. A failing call leaves the
        // earlier value in place, which is why each size check below is skipped when the expected
        // count is negative.
        qsizetype got = -1;
        QCOMPARE(codeOf([&] { got = awaitTask(f.chats.getChats()).size(); }), expect(chatsOrPages));
        if (chatsOrPages >= 0) QCOMPARE(int(got), chatsOrPages);
        QCOMPARE(codeOf([&] { got = awaitTask(f.chats.messagesAfter("7", 0)).size(); }),
                 expect(chatsOrPages));
        if (chatsOrPages >= 0) QCOMPARE(int(got), chatsOrPages);
        QCOMPARE(codeOf([&] { got = awaitTask(f.chats.searchChannels("x")).size(); }),
                 expect(count));
        if (count >= 0) QCOMPARE(int(got), count);
        QCOMPARE(codeOf([&] { got = awaitTask(f.folders.list()).size(); }), expect(count));
        if (count >= 0) QCOMPARE(int(got), count);
    }

    // One element that cannot be read costs only itself: the chats or messages around it stay.
    void unreadableElementIsSkipped_data() {
        QTest::addColumn<QByteArray>("chat");     // a bad chat between two good ones
        QTest::addColumn<QByteArray>("message");  // a bad message between two good ones
        // The two columns are independent defects that merely share a row; the chat goes to
        // getChats and the message to messagesAfter.
        QTest::newRow("not an object") << QByteArray("1") << QByteArray("[]");
        QTest::newRow("id of another type")
            << QByteArray(R"({"id":{"x":1}})") << QByteArray(R"({"seq":2,"chatId":[7]})");
        QTest::newRow("id that is a real")
            << QByteArray(R"({"id":1.5})") << QByteArray(R"({"seq":2,"chatId":7.5})");
        QTest::newRow("id that is a flag")
            << QByteArray(R"({"id":true})") << QByteArray(R"({"seq":2,"chatId":false})");
        // Here the message is well formed but has no "seq", which is required, while the chat
        // fails on a member list of the wrong type.
        QTest::newRow("members not a list")
            << QByteArray(R"({"id":"2","members":"x"})") << QByteArray(R"({"chatId":"7"})");
        QTest::newRow("count of another type") << QByteArray(R"({"id":"2","lastSeq":"x"})")
                                               << QByteArray(R"({"seq":"2","chatId":"7"})");
        // 9.2e18 still fits a signed 64-bit integer, whose limit is about 9.223e18, so the
        // reader's bound must be tighter than what the type can hold. For messages zero is refused
        // too, so valid numbers start at 1.
        QTest::newRow("sequence numbers no server gives")
            << QByteArray(R"({"id":"2","lastSeq":9.2e18})")
            << QByteArray(R"({"seq":0,"chatId":"7"})");
        // 1e300 is far outside the 64-bit range, and converting such a double to an integer is
        // undefined in C++, so the range has to be tested before the cast.
        QTest::newRow("negative or unrepresentable sequence number")
            << QByteArray(R"({"id":"2","lastSeq":1e300})")
            << QByteArray(R"({"seq":-4,"chatId":"7"})");
        // The large number moves to the message here. The chat half checks something else: a
        // member that is not an object makes the whole chat unreadable, not just that member.
        QTest::newRow("huge sequence number") << QByteArray(R"({"id":"2","members":[1]})")
                                              << QByteArray(R"({"seq":9.2e18,"chatId":"7"})");
        QTest::newRow("unreadable time") << QByteArray(R"({"id":"2","serverNow":"soon"})")
                                         << QByteArray(R"({"seq":2,"chatId":"7","createdAt":"x"})");
    }

    void unreadableElementIsSkipped() {
        QFETCH(QByteArray, chat);
        QFETCH(QByteArray, message);
        Fixture f;
        // Good elements stand on both sides of the bad one, so a reader that stops at the first
        // error would return one chat and one that fails outright would throw.
        f.reply = R"([{"id":"1","lastSeq":3},)" + chat + R"(,{"id":"3","lastSeq":5}])";
        const QList<Chat> chats = awaitTask(f.chats.getChats());
        QCOMPARE(chats.size(), 2);
        QCOMPARE(chats[0].id, QStringLiteral("1"));
        QCOMPARE(chats[1].id, QStringLiteral("3"));
        // The last message carries its chat id as a number, in contrast to the real 7.5 rejected
        // in the rows above.
        f.reply = R"([{"seq":1,"chatId":"7"},)" + message + R"(,{"seq":3,"chatId":7}])";
        const QList<Message> page = awaitTask(f.chats.messagesAfter("7", 0));
        QCOMPARE(page.size(), 2);
        QCOMPARE(page[0].seq, qint64(1));
        QCOMPARE(page[1].seq, qint64(3));
        QCOMPARE(page[1].chatId, QStringLiteral("7"));  // an integer id reads as its digits
    }

    void messagesKeepTheServersOrder() {
        Fixture f;
        // The newer message comes first. A client that sorted by seq would put m1 at index 0 and
        // fail the checks below.
        f.reply = R"([{"id":"m3","seq":3,"chatId":"7"},{"id":"m1","seq":1,"chatId":"7"}])";
        const QList<Message> page = awaitTask(f.chats.messagesBefore("7", 10));
        QCOMPARE(page.size(), 2);
        QCOMPARE(page[0].serverId, QStringLiteral("m3"));
        QCOMPARE(page[1].seq, qint64(1));
    }

    // Unlike the list calls, where a missing body means no entries, these calls have no empty
    // value to return, so a missing or wrongly shaped body must surface as an error.
    void objectRepliesNeedABody_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("no body") << QByteArray();
        QTest::newRow("array") << QByteArray("[]");
        QTest::newRow("text") << QByteArray(R"("7")");
    }

    void objectRepliesNeedABody() {
        QFETCH(QByteArray, reply);
        Fixture f;
        f.reply = reply;
        const QString unknown = QStringLiteral("unknown");
        // Every call below sends its own request and receives the same reply, so each reader is
        // checked against the same wrong shape.
        QCOMPARE(codeOf([&] { awaitTask(f.chats.createDialog("u2")); }), unknown);
        QCOMPARE(codeOf([&] { awaitTask(f.chats.createSavedMessages()); }), unknown);
        QCOMPARE(codeOf([&] { awaitTask(f.chats.getUser("u2")); }), unknown);
        QCOMPARE(codeOf([&] { awaitTask(f.chats.getChannelByUsername("news")); }), unknown);
        QCOMPARE(codeOf([&] { awaitTask(f.chats.setChatAvatar("7", "k")); }), unknown);
        QCOMPARE(codeOf([&] { awaitTask(f.folders.create("Work")); }), unknown);
    }

    void readCounts_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("expected");  // "seq:readers ..." ascending, or the error code
        // Only "5":2 survives: "x" is not a number as a key, and "a" is not one as a value. Bad
        // entries are dropped one by one without failing the call.
        QTest::newRow("skips bad keys and values")
            << QByteArray(R"({"5":2,"x":1,"6":"a"})") << QStringLiteral("5:2");
        QTest::newRow("no body") << QByteArray() << QString();
        // 2.9 becomes 2 and a count of zero is kept. The keys also prove numeric order: sorted as
        // text, "12" would come before "3".
        QTest::newRow("reals truncated")
            << QByteArray(R"({"3":2.9,"12":0})") << QStringLiteral("3:2 12:0");
        // The key -1 lies outside the requested 1 to 10 and is still returned, so the client does
        // not filter by the range it asked for.
        QTest::newRow("null value skipped")
            << QByteArray(R"({"4":null,"-1":1})") << QStringLiteral("-1:1");
        // A key must be a decimal number from start to end. No hex prefix is honoured, and "5a" is
        // not read as 5.
        QTest::newRow("not decimal") << QByteArray(R"({"0x5":1,"5a":1,"":1})") << QString();
        QTest::newRow("array") << QByteArray("[]") << QStringLiteral("unknown");
    }

    void readCounts() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, expected);
        Fixture f;
        f.reply = reply;
        QStringList got;
        const QString code = codeOf([&] {
            const QMap<qint64, qint64> counts = awaitTask(f.chats.readCounts("7", 1, 10));
            // QMap iterates in ascending key order, which makes the joined text predictable.
            for (auto it = counts.begin(); it != counts.end(); ++it)
                got << QStringLiteral("%1:%2").arg(it.key()).arg(it.value());
        });
        // On failure the code takes the place of the pairs, so one column can describe both
        // outcomes. An empty expectation therefore means success with no entries.
        QCOMPARE(code == QLatin1String("no error") ? got.join(u' ') : code, expected);
    }

    void searchUsersShapes_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("count");  // -1: fails with "unknown"
        QTest::newRow("array") << "[" + kUser + "]" << 1;
        // Both accepted shapes, a bare array and an object with "users", must give the same kind
        // of list. The same user appears twice here and counts as 2, so hits are not merged by id.
        QTest::newRow("object with users") << R"({"users":[)" + kUser + "," + kUser + "]}" << 2;
        QTest::newRow("object without users") << QByteArray(R"({"total":0})") << 0;
        QTest::newRow("users null") << QByteArray(R"({"users":null})") << 0;
        QTest::newRow("no body") << QByteArray() << 0;
        // A missing or null "users" reads as no hits, but a present value of another type is an
        // error, as is a non-object element in the row after.
        QTest::newRow("users not a list") << QByteArray(R"({"users":{}})") << -1;
        QTest::newRow("non-object element") << QByteArray(R"(["u2"])") << -1;
        QTest::newRow("text") << QByteArray(R"("u2")") << -1;
    }

    void searchUsersShapes() {
        QFETCH(QByteArray, reply);
        QFETCH(int, count);
        Fixture f;
        f.reply = reply;
        qsizetype got = -1;
        const QString code = codeOf([&] { got = awaitTask(f.chats.searchUsers("bob")).size(); });
        // After a failure got is still -1 and means nothing, so the size is compared only on
        // success.
        if (count < 0) {
            QCOMPARE(code, QStringLiteral("unknown"));
        } else {
            QCOMPARE(code, QStringLiteral("no error"));
            QCOMPARE(int(got), count);
        }
    }

    void folderWithTextPositionFailsTheList() {
        Fixture f;
        // The first folder is fine, yet the text "1" as the second one's position fails the whole
        // reply. Folders are not skipped one at a time as chats are.
        f.reply = R"([{"id":"f1","name":"A","position":0},{"id":"f2","name":"B","position":"1"}])";
        QCOMPARE(codeOf([&] { awaitTask(f.folders.list()); }), QStringLiteral("unknown"));
        // Leaving fields out is allowed, unlike giving them a wrong type: f1 has no name and reads
        // as an empty one. Repeated chat ids collapse, so a, a, b becomes a, b, and f2 stays first
        // as sent.
        f.reply = R"([{"id":"f2","name":"B","chatIds":["a","a","b"]},{"id":"f1"}])";
        const QList<Folder> folders = awaitTask(f.folders.list());
        QCOMPARE(folders.size(), 2);
        QCOMPARE(folders[0].id, QStringLiteral("f2"));
        QCOMPARE(folders[0].chatIds, (QList<QString>{"a", "b"}));
        QCOMPARE(folders[1].name, QString());
    }

    void serverErrorsKeepTheirCode() {
        Fixture f;
        // Replaces the fixture's responder altogether, since that one sets only a body and this
        // test needs an error status as well.
        f.raw.respond = [](const test::RawRequest&) {
            test::RawResponse response;
            response.status = 409;
            response.body = R"({"error":{"code":"conflict","message":"taken"}})";
            return response;
        };
        // codeOf would keep only the code, and this test also checks that the server's message
        // arrives.
        try {
            awaitTask(f.chats.createChannel("News", "news"));
            QFAIL("no error");
        } catch (const ApiException& error) {
            QCOMPARE(error.code(), QStringLiteral("conflict"));
            QCOMPARE(error.message(), QStringLiteral("taken"));
        }
    }
};

// The calls need an event loop for sockets and coroutines but no display, so a QCoreApplication is
// enough. The moc include stays at the end because the Q_OBJECT class is defined in this source
// file.
QTEST_GUILESS_MAIN(TestChatsApiWire)
#include "test_chats_api_wire.moc"
