/*
 * Feeds JSON written as the server would send it to the static readers of the chat, message, user,
 * folder and channel models and checks what comes out. One table names a reader, a JSON text and
 * whether reading must succeed; reads() turns a JsonReadError into false, so strict and lenient
 * keys stand side by side. The other tests compare the values read: defaults for missing keys,
 * numbers turned into text or cut to whole numbers, and records left empty. Times without a zone
 * depend on the process time zone, so main sets TZ before Qt starts and the first slot confirms
 * it.
 */
#include "core/data/user.h"
#include "features/chats/data/chat_models.h"
#include "features/chats/data/folder_models.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QTest>

#include <functional>

using namespace veltro;

namespace {

// Callers evaluate this before reads() is entered, outside its try block. A typing error in a
// test's JSON therefore can't pass for a reader that refused its input.
Json parse(const QByteArray& text) {
    return Json::parse(text.toStdString());
}

// Runs the named reader on the object; true when it read without failing.
bool reads(const QString& reader, const Json& object) {
    // The names are the values of the "reader" column. A name missing here makes QMap::value
    // return an empty std::function, and calling that throws std::bad_function_call, so a mistyped
    // row breaks the test instead of counting as a failed read.
    static const QMap<QString, std::function<void(const Json&)>> readers{
        {"message", [](const Json& o) { Message::fromServer(o); }},
        {"chat", [](const Json& o) { Chat::fromServer(o); }},
        {"preview", [](const Json& o) { LastMessagePreview::fromServer(o); }},
        {"presence", [](const Json& o) { Presence::fromJson(o); }},
        {"user", [](const Json& o) { User::fromJson(o); }},
        {"folder", [](const Json& o) { Folder::fromJson(o); }},
        {"channel", [](const Json& o) { ChannelSearchItem::fromJson(o); }},
    };
    // A JsonReadError alone counts as a failed read. Other exceptions pass through to the test, so
    // a reader that breaks in another way isn't mistaken for one that refused bad input.
    try {
        readers.value(reader)(object);
        return true;
    } catch (const JsonReadError&) {
        return false;
    }
}

}  // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// fills the table for the slot of the same name, which then runs once per row.
class TestServerReaders : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the other tests, and Qt Test skips them if it fails. The local-time checks
    // in messageTimes hold in this zone, so a lost TZ shows up here and not as a puzzling hour's
    // difference there.
    void initTestCase() { QCOMPARE(qgetenv("TZ"), QByteArray("Europe/Berlin")); }

    // Each row pins one key as strict or lenient. Making a reader stricter or looser flips the
    // row's last value, so a change there shows which inputs start or stop being refused. What a
    // lenient key yields is checked by the later tests.
    void whereReadsFail_data() {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("ok");
        // Converts the literals to the exact column types. Qt Test requires the streamed type to
        // match the column's, and a bare literal is stored as QString, which would not fit the
        // QByteArray column.
        const auto row = [](const char* name, const char* reader, const char* json, bool ok) {
            QTest::newRow(name) << QString(reader) << QByteArray(json) << ok;
        };
        // A message's required and typed keys.
        row("message minimal", "message", R"({"seq":1})", true);
        row("message without seq", "message", R"({"chatId":"c"})", false);
        row("message seq null", "message", R"({"seq":null})", false);
        row("message seq text", "message", R"({"seq":"5"})", false);
        // A fraction is no error for a whole-number key, while the same digits in quotes are. The
        // fraction is cut off, as messageReadsEveryTopLevelKey shows with a readCount of 3.9 that
        // becomes 3.
        row("message seq real", "message", R"({"seq":5.7})", true);
        row("message seq beyond int64", "message", R"({"seq":1e300})", false);
        // This is 2^64 - 1, which fits an unsigned 64-bit number but not a signed one, whose limit
        // is 9223372036854775807. It must be refused, since a plain conversion would wrap it to
        // -1.
        row("message seq unsigned beyond int64", "message", R"({"seq":18446744073709551615})",
            false);
        row("message kind number", "message", R"({"seq":1,"kind":5})", false);
        // A kind the client doesn't know still reads, so one new kind can't make a message
        // unreadable; messageBody shows that it becomes text. A kind that isn't a string at all
        // fails, as the row above has it.
        row("message kind unknown", "message", R"({"seq":1,"kind":"sticker"})", true);
        row("message clientMsgId number", "message", R"({"seq":1,"clientMsgId":5})", false);
        // id accepts a number and turns it into text, while clientMsgId in the row above must
        // already be a string.
        row("message id number", "message", R"({"seq":1,"id":5})", true);
        row("message readCount text", "message", R"({"seq":1,"readCount":"3"})", false);
        row("message readCount object", "message", R"({"seq":1,"readCount":{}})", false);
        // Times.
        row("createdAt empty", "message", R"({"seq":1,"createdAt":""})", false);
        row("createdAt malformed", "message", R"({"seq":1,"createdAt":"yesterday"})", false);
        row("createdAt month 13", "message", R"({"seq":1,"createdAt":"2024-13-01T00:00:00Z"})",
            false);
        // A flag is neither text nor number, and it doesn't fail the read. Text that can't be
        // parsed does fail, so the two sorts of wrong value take different paths.
        row("createdAt flag", "message", R"({"seq":1,"createdAt":true})", true);
        // Numeric times are milliseconds since 1970. The limit is 100,000,000 days of 86,400,000
        // ms, and it is inclusive: this value reads and the next row, one millisecond later,
        // fails.
        row("createdAt at the range end", "message", R"({"seq":1,"createdAt":8640000000000000})",
            true);
        row("createdAt past the range", "message", R"({"seq":1,"createdAt":8640000000000001})",
            false);
        // The range has a lower end too: -9e15 lies below -8.64e15. Written as a real, it also
        // shows that the check covers fractional number types and not integers alone.
        row("createdAt real past the range", "message", R"({"seq":1,"createdAt":-9e15})", false);
        row("createdAt huge real", "message", R"({"seq":1,"createdAt":1e308})", false);
        // The range ends in the year 275760, so this date is refused as text just as an oversized
        // number is.
        row("createdAt year 999999", "message",
            R"({"seq":1,"createdAt":"+999999-01-01T00:00:00Z"})", false);
        row("editedAt empty", "message", R"({"seq":1,"editedAt":""})", false);
        row("updatedAt out of range", "message", R"({"seq":1,"updatedAt":1e16})", false);
        // Content records.
        row("replyToSeq text", "message", R"({"seq":1,"content":{"replyToSeq":"5"}})", true);
        row("media width text", "message",
            R"({"seq":1,"kind":"photo","content":{"mime":"a","width":"x"}})", true);
        // Poll data is strict by contrast: a wrong list, a wrong list entry or a quoted count
        // fails the whole message, not just the poll.
        row("poll options not a list", "message",
            R"({"seq":1,"kind":"poll","content":{"pollId":"p","options":{}}})", false);
        row("poll option not an object", "message",
            R"({"seq":1,"kind":"poll","content":{"pollId":"p","options":[1]}})", false);
        row("poll option count text", "message",
            R"({"seq":1,"kind":"poll","content":{"pollId":"p","options":[{"count":"1"}]}})", false);
        row("poll myOptionIds not a list", "message",
            R"({"seq":1,"kind":"poll","content":{"pollId":"p","myOptionIds":"o"}})", false);
        row("poll closedAt malformed", "message",
            R"({"seq":1,"kind":"poll","content":{"pollId":"p","closedAt":"x"}})", false);
        // An empty closedAt means that the poll has no closing time, so it reads, while the
        // malformed one above fails. createdAt has no such exception.
        row("poll closedAt empty", "message",
            R"({"seq":1,"kind":"poll","content":{"pollId":"p","closedAt":""}})", true);
        row("poll totalVoters text", "message",
            R"({"seq":1,"kind":"poll","content":{"pollId":"p","totalVoters":"2"}})", false);
        // The same broken options as in the first poll row, but without a kind the message is a
        // text, and the poll keys of a text are not looked at.
        row("poll options of a text message", "message",
            R"({"seq":1,"content":{"pollId":"p","options":{}}})", true);
        // A location without numeric coordinates is dropped and the message still reads. The next
        // row shows that a malformed expiresAt is tolerated as well, unlike a poll's closedAt.
        row("location lat text", "message",
            R"({"seq":1,"kind":"location","content":{"lat":"1","lon":2}})", true);
        row("location expiresAt malformed", "message",
            R"({"seq":1,"kind":"location","content":{"lat":1,"lon":2,"expiresAt":"x"}})", true);
        row("call durationMs text", "message",
            R"({"seq":1,"kind":"call","content":{"callId":"c","durationMs":"5"}})", false);
        // Forwarding details are read for a plain text too, and a quoted origSeq inside them fails
        // the message.
        row("forward origSeq text", "message",
            R"({"seq":1,"content":{"forwardedFrom":{"senderId":"u","origSeq":"3"}}})", false);
        row("reaction count text", "message",
            R"({"seq":1,"reactions":[{"emoji":"x","count":"2"}]})", false);
        // An object in place of the reactions list is passed over, yet a bad count inside a real
        // list, as in the row above, fails the message.
        row("reactions not a list", "message", R"({"seq":1,"reactions":{"emoji":"x"}})", true);
        // Chats and previews.
        row("chat minimal", "chat", R"({"id":"c"})", true);
        // members is strict at each level: the list itself, its entries and the avatarKey within
        // an entry. One bad member therefore fails the whole chat.
        row("chat members not a list", "chat", R"({"id":"c","members":{}})", false);
        row("chat member not an object", "chat", R"({"id":"c","members":["u1"]})", false);
        row("chat member avatarKey number", "chat",
            R"({"id":"c","members":[{"id":"u","avatarKey":1}]})", false);
        row("chat lastSeq text", "chat", R"({"id":"c","lastSeq":"1"})", false);
        row("chat unreadCount flag", "chat", R"({"id":"c","unreadCount":true})", false);
        row("chat pinnedSeq text", "chat", R"({"id":"c","pinnedSeq":"x"})", false);
        row("chat serverNow empty", "chat", R"({"id":"c","serverNow":""})", false);
        // A lastMessage that isn't an object is ignored. Once it is an object it must satisfy the
        // preview reader, so the next row's missing seq fails the chat around it.
        row("chat preview not an object", "chat", R"({"id":"c","lastMessage":"hi"})", true);
        row("chat preview without seq", "chat", R"({"id":"c","lastMessage":{"senderId":"u"}})",
            false);
        row("preview kind number", "preview", R"({"seq":1,"kind":3})", false);
        row("preview createdAt malformed", "preview", R"({"seq":1,"createdAt":"x"})", false);
        // Presence, users, folders, channels.
        row("presence lastSeenAt empty", "presence", R"({"lastSeenAt":""})", true);
        row("presence lastSeenAt malformed", "presence", R"({"lastSeenAt":"x"})", false);
        row("presence lastSeenAt object", "presence", R"({"lastSeenAt":{}})", true);
        // Text keys differ among themselves: a numeric bio fails the user, while a numeric email
        // is accepted.
        row("user bio number", "user", R"({"id":1,"bio":2})", false);
        row("user email number", "user", R"({"id":1,"email":2})", true);
        row("folder position text", "folder", R"({"id":"f","position":"1"})", false);
        row("folder position number", "folder", R"({"id":"f","position":1})", true);
        row("folder chatIds text", "folder", R"({"id":"f","chatIds":"a"})", false);
        row("channel subscriberCount text", "channel", R"({"id":"c","subscriberCount":"9"})",
            false);
    }
    void whereReadsFail() {
        QFETCH(QString, reader);
        QFETCH(QByteArray, json);
        QFETCH(bool, ok);
        QCOMPARE(reads(reader, parse(json)), ok);
    }

    // id is the one key given, and the rest must fall back to a usable value: the type to
    // "dialog", texts to empty, counters to 0, flags to false and optional fields to no value.
    void chatWithOnlyAnIdHasDefaults() {
        const Chat chat = Chat::fromServer(parse(R"({"id":"c1"})"));
        QCOMPARE(chat.id, QStringLiteral("c1"));
        QCOMPARE(chat.type, QStringLiteral("dialog"));
        QCOMPARE(chat.title, QStringLiteral(""));
        QVERIFY(chat.members.isEmpty() && chat.roles.isEmpty());
        // Counters are not negative, so their sum is 0 just when each of them is 0.
        QCOMPARE(chat.lastSeq + chat.lastReadSeq + chat.peerLastReadSeq + chat.unreadCount +
                     chat.subscriberCount,
                 0);
        QVERIFY(!chat.lastMessage && !chat.pinnedSeq && !chat.serverNow);
        QVERIFY(!chat.pinned && !chat.muted && !chat.archived);
    }

    // Puts odd but accepted values next to ordinary ones, so each check below shows how a value is
    // converted and not just that its key was found.
    void chatReadsEveryField() {
        const Chat chat = Chat::fromServer(parse(R"({
            "id": 77, "type": "channel", "title": "News",
            "members": [{"id": "u1", "name": "Анна", "role": "admin"}, {"id": "u2", "role": null},
                        {"id": "u3", "role": 5}],
            "username": "news", "subscriberCount": 12.9, "myRole": "admin", "createdBy": "u1",
            "avatarKey": "av", "lastSeq": 9, "lastReadSeq": 7, "peerLastReadSeq": 6,
            "unreadCount": 2, "pinnedSeq": 4, "pinned": true, "muted": "true", "archived": 1,
            "serverNow": "2024-05-01T10:30:00.000Z",
            "lastMessage": {"seq": 9, "senderId": 5, "kind": "poll",
                            "content": {"question": "Q?", "text": "T"},
                            "createdAt": 1714559400000}})"));
        QCOMPARE(chat.id, QStringLiteral("77"));
        QVERIFY(chat.isChannel());
        QCOMPARE(chat.members.size(), 3);
        // Three members give two roles. The null role of u2 makes no entry, and roleOf then
        // answers "member" for u2; the number 5 of u3 is kept as the text "5".
        QCOMPARE(chat.roles.size(), 2);
        QCOMPARE(chat.roleOf("u1"), QStringLiteral("admin"));
        QCOMPARE(chat.roleOf("u2"), QStringLiteral("member"));
        QCOMPARE(chat.roleOf("u3"), QStringLiteral("5"));
        // 12.9 is cut to 12; rounding would give 13.
        QCOMPARE(chat.subscriberCount, 12);
        QCOMPARE(chat.pinnedSeq, std::optional<qint64>(4));
        // A flag is set by a JSON true alone. The text "true" for muted and the number 1 for
        // archived both read as false, without an error.
        QVERIFY(chat.pinned && !chat.muted && !chat.archived);
        QCOMPARE(chat.serverNow->toIsoUtc(), QStringLiteral("2024-05-01T10:30:00.000Z"));
        QVERIFY(chat.lastMessage);
        // For a poll the preview takes the question "Q?" and passes over the "T" in text.
        QCOMPARE(chat.lastMessage->text, QStringLiteral("Q?"));
        QCOMPARE(chat.lastMessage->senderId, QStringLiteral("5"));
        QCOMPARE(chat.lastMessage->kind, MessageKind::poll);
        // createdAt came as the number 1714559400000 and serverNow as text. Both name 10:30 UTC on
        // 1 May 2024, so the two notations must give equal times.
        QCOMPARE(chat.lastMessage->createdAt, *chat.serverNow);
    }

    // The preview text is chosen by kind and by which content keys exist. The rows fix the order
    // of preference and the cases where nothing is chosen.
    void previewText_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("text");
        QTest::newRow("text") << QByteArray(R"({"seq":1,"content":{"text":"a","caption":"b"}})")
                              << "a";
        QTest::newRow("caption when no text")
            << QByteArray(R"({"seq":1,"kind":"photo","content":{"caption":"b"}})") << "b";
        QTest::newRow("poll question")
            << QByteArray(R"({"seq":1,"kind":"poll","content":{"text":"a","question":"q"}})")
            << "q";
        // A poll with no question gives an empty preview. It doesn't fall back to text, so the "a"
        // must not appear.
        QTest::newRow("poll without question")
            << QByteArray(R"({"seq":1,"kind":"poll","content":{"text":"a"}})") << "";
        // Content that is itself a string is the preview as a whole. A bare number as content
        // gives nothing, though a number under the text key becomes its text form "5".
        QTest::newRow("content string")
            << QByteArray(R"({"seq":1,"kind":"photo","content":"s"})") << "s";
        QTest::newRow("content number") << QByteArray(R"({"seq":1,"content":5})") << "";
        QTest::newRow("text number") << QByteArray(R"({"seq":1,"content":{"text":5}})") << "5";
    }
    void previewText() {
        QFETCH(QByteArray, json);
        QFETCH(QString, text);
        QCOMPARE(LastMessagePreview::fromServer(parse(json)).text, text);
    }

    // The kind travels as int, so the table needs no column of the enum type. The rows pair each
    // wire form with the body and the kind it must give.
    void messageBody_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::newRow("string content of a photo")
            << QByteArray(R"({"seq":1,"kind":"photo","content":"hi"})") << "hi"
            << int(MessageKind::photo);
        // A photo prefers its caption and a text message prefers its text, though both rows carry
        // the same two keys. Swapping the order for one kind would show the wrong string.
        QTest::newRow("photo takes the caption")
            << QByteArray(R"({"seq":1,"kind":"photo","content":{"caption":"x","text":"y"}})") << "x"
            << int(MessageKind::photo);
        QTest::newRow("text takes the text")
            << QByteArray(R"({"seq":1,"kind":"text","content":{"caption":"x","text":"y"}})") << "y"
            << int(MessageKind::text);
        QTest::newRow("video_note") << QByteArray(R"({"seq":1,"kind":"video_note","content":{}})")
                                    << "" << int(MessageKind::videoNote);
        // On the wire the name is "video_note", as in the row above. The enumerator's own spelling
        // counts as unknown, so the message becomes a text and keeps its "t".
        QTest::newRow("videoNote is not a wire name")
            << QByteArray(R"({"seq":1,"kind":"videoNote","content":{"text":"t"}})") << "t"
            << int(MessageKind::text);
        QTest::newRow("unknown kind is text")
            << QByteArray(R"({"seq":1,"kind":"sticker","content":{"text":"t"}})") << "t"
            << int(MessageKind::text);
        QTest::newRow("poll text is its question")
            << QByteArray(R"({"seq":1,"kind":"poll","content":{"pollId":"p","question":"Q"}})")
            << "Q" << int(MessageKind::poll);
        // pollId decides whether there is a poll at all. Without it the question "Q" is not used
        // and the body stays empty, although the kind remains poll.
        QTest::newRow("poll without pollId")
            << QByteArray(R"({"seq":1,"kind":"poll","content":{"question":"Q"}})") << ""
            << int(MessageKind::poll);
        // A system message describes an event, so a text key in its content is not taken as the
        // body.
        QTest::newRow("system has no text")
            << QByteArray(R"({"seq":1,"kind":"system","content":{"event":"e","text":"t"}})") << ""
            << int(MessageKind::system);
        QTest::newRow("array content")
            << QByteArray(R"({"seq":1,"content":["t"]})") << "" << int(MessageKind::text);
    }
    void messageBody() {
        QFETCH(QByteArray, json);
        QFETCH(QString, text);
        QFETCH(int, kind);
        const Message message = Message::fromServer(parse(json));
        QCOMPARE(message.text, text);
        QCOMPARE(int(message.kind), kind);
        // Status and hiddenLocally are local state: in each row a message read from the server
        // starts out as sent and visible.
        QCOMPARE(message.status, MessageStatus::sent);
        QVERIFY(!message.hiddenLocally);
    }

    // One message with each top-level key and a full media content. Several values are on purpose
    // of the less usual type, such as a numeric chatId, a fractional width and a mixed list of
    // mentions.
    void messageReadsEveryTopLevelKey() {
        const Message m = Message::fromServer(parse(R"({
            "id": 123456789012345678, "chatId": 7, "seq": 42, "senderId": "u1", "kind": "photo",
            "createdAt": "2024-05-01T12:30:00.250+02:00", "clientMsgId": "cid",
            "editedAt": 1714559400000, "deletedAt": null, "updatedAt": "2024-05-01T10:30:01Z",
            "readCount": 3.9,
            "reactions": [{"emoji": "👍", "count": 2, "mine": true}, 5, {"emoji": "x", "count": 0},
                          {"emoji": "", "count": 3}, {"emoji": "🔥", "count": 1}],
            "content": {"attachmentId": "a1", "caption": "cap", "mime": "image/jpeg",
                        "width": 640.5, "height": "480", "size": 1000, "durationMs": null,
                        "thumbAttachmentId": "t1", "name": "n", "mediaGroupId": "g",
                        "replyToSeq": 5.9, "mentions": ["anna", 7],
                        "forwardedFrom": {"senderId": "u9", "chatId": "c9", "origSeq": 4},
                        "linkPreview": {"url": "e.org/page", "title": "T"}}})"));
        // This id is above 2^53, where a double can't hold each whole number. Reading it as a real
        // would change its last digits, so it must go from integer to text directly.
        QCOMPARE(m.serverId, std::optional<QString>("123456789012345678"));
        QCOMPARE(m.chatId, QStringLiteral("7"));
        QCOMPARE(m.seq, 42);
        // The offset is applied and the milliseconds are kept: 12:30:00.250 at +02:00 is
        // 10:30:00.250 UTC.
        QCOMPARE(m.createdAt.toIsoUtc(), QStringLiteral("2024-05-01T10:30:00.250Z"));
        QCOMPARE(m.clientMsgId, std::optional<QString>("cid"));
        QCOMPARE(m.editedAt->toIsoUtc(), QStringLiteral("2024-05-01T10:30:00.000Z"));
        QVERIFY(!m.deletedAt);
        QCOMPARE(m.updatedAt->toIsoUtc(), QStringLiteral("2024-05-01T10:30:01.000Z"));
        QCOMPARE(m.readCount, 3);
        // Two of five entries remain. The bare 5 isn't an object, "x" has a count of 0 and the
        // third object has an empty emoji; each is dropped alone, without failing the list or
        // disturbing the order of the rest.
        QCOMPARE(m.reactions.size(), 2);
        QCOMPARE(m.reactions.at(0).emoji, QStringLiteral("👍"));
        QVERIFY(m.reactions.at(0).mine);
        QCOMPARE(m.reactions.at(1).emoji, QStringLiteral("🔥"));
        // The own reaction is found through the entry whose mine flag is set, here the first one.
        QCOMPARE(m.myReaction(), std::optional<QString>("👍"));
        QCOMPARE(m.text, QStringLiteral("cap"));
        QVERIFY(m.media);
        QCOMPARE(m.media->attachmentId, std::optional<QString>("a1"));
        QCOMPARE(m.media->width, std::optional<qint64>(640));
        QVERIFY(!m.media->height);  // a text is not a lenient number
        QCOMPARE(m.media->size, std::optional<qint64>(1000));
        QVERIFY(!m.media->durationMs);
        QCOMPARE(m.media->thumbAttachmentId, std::optional<QString>("t1"));
        QCOMPARE(m.media->mediaGroupId, std::optional<QString>("g"));
        QCOMPARE(m.replyToSeq, std::optional<qint64>(5));
        // Mentions keep their order, and the number 7 is taken over in its text form.
        QCOMPARE(m.mentions, (QList<QString>{"anna", "7"}));
        QVERIFY(m.forwardedFrom);
        // A forward needs a sender id but not a name; a missing name reads as empty text, whereas
        // a missing siteName below stays without a value.
        QCOMPARE(m.forwardedFrom->senderName, QStringLiteral(""));
        QCOMPARE(m.forwardedFrom->chatId, std::optional<QString>("c9"));
        QCOMPARE(m.forwardedFrom->origSeq, std::optional<qint64>(4));
        QVERIFY(m.linkPreview);
        QCOMPARE(m.linkPreview->title, std::optional<QString>("T"));
        QVERIFY(!m.linkPreview->siteName);
    }

    void messageTimes() {
        // Taken before the read, so the time given to a message without createdAt can be bracketed
        // between this moment and a second look at the clock afterwards.
        const DateTime before = DateTime::now();
        const Message absent = Message::fromServer(parse(R"({"seq":1})"));
        QVERIFY(absent.createdAt >= before && absent.createdAt <= DateTime::now());
        // Zero is a real time, the start of 1970, and must not be treated as a missing one. Berlin
        // was at UTC+1 that January, hence 01:00 in local form.
        const Message epoch = Message::fromServer(parse(R"({"seq":1,"createdAt":0})"));
        QCOMPARE(epoch.createdAt.micros(), 0);
        QCOMPARE(epoch.createdAt.toLocal().toString(Qt::ISODate),
                 QStringLiteral("1970-01-01T01:00:00"));
        // Text without a zone is read as local time, so 12:30 here and 10:30Z below are the same
        // instant.
        const Message local =
            Message::fromServer(parse(R"({"seq":1,"createdAt":"2024-05-01T12:30:00"})"));
        const Message utc =
            Message::fromServer(parse(R"({"seq":1,"createdAt":"2024-05-01T10:30:00Z"})"));
        QCOMPARE(local.createdAt, utc.createdAt);  // Berlin is UTC+2 in May
    }

    // These readers work on the content object alone and answer with an empty optional when the
    // keys that make up the record are missing. That is a normal result and not an error, so a
    // message can try them on its content.
    void contentRecords() {
        const auto content = [](const char* json) { return parse(json); };
        // A mime type is enough for a media record. Width and name alone are not, and a null
        // attachmentId counts as missing.
        QVERIFY(MessageMedia::fromContent(content(R"({"mime":"a/b"})")));
        QVERIFY(!MessageMedia::fromContent(content(R"({"width":5,"name":"n"})")));
        QVERIFY(!MessageMedia::fromContent(content(R"({"attachmentId":null})")));
        QVERIFY(!MessageMedia::fromContent(content(R"("x")")));

        QVERIFY(!LocationData::fromContent(content(R"({"lat":"55","lon":37})")));
        const auto location = LocationData::fromContent(
            content(R"({"lat":55,"lon":37.5,"live":true,"expiresAt":1714559400000,
                        "updatedAt":"2024-05-01T10:30:00Z"})"));
        QVERIFY(location);
        QCOMPARE(location->lat, 55.0);
        QVERIFY(location->live);
        QVERIFY(!location->expiresAt);  // a number is not a location time
        QVERIFY(location->updatedAt);

        // A forward has to name its sender: an empty senderId gives no record, and neither does
        // plain text in place of the object.
        QVERIFY(!ForwardInfo::fromContent(content(R"({"forwardedFrom":{"senderId":""}})")));
        QVERIFY(!ForwardInfo::fromContent(content(R"({"forwardedFrom":"u1"})")));
        const auto origin =
            ForwardInfo::fromContent(content(R"({"forwardedFrom":{"senderId":5}})"));
        QVERIFY(origin);
        QCOMPARE(origin->senderId, QStringLiteral("5"));
        QCOMPARE(origin->senderName, QStringLiteral(""));

        QVERIFY(!LinkPreview::fromContent(content(R"({"linkPreview":{"url":""}})")));
        QVERIFY(!LinkPreview::fromContent(content(R"({"linkPreview":{"title":"t"}})")));

        // With just a callId the call exists: the 7 becomes text, "yes" is no flag and leaves
        // video off, and the missing status becomes "ended".
        const auto call = CallData::fromContent(content(R"({"callId":7,"video":"yes"})"));
        QVERIFY(call);
        QCOMPARE(call->callId, QStringLiteral("7"));
        QVERIFY(!call->video);
        QCOMPARE(call->status, QStringLiteral("ended"));
        QVERIFY(!CallData::fromContent(content(R"({"video":true})")));

        // The event name is what makes the record. A missing actor reads as empty text, a missing
        // target as no value.
        const auto event = SystemEventData::fromContent(content(R"({"event":"member_added"})"));
        QVERIFY(event);
        QCOMPARE(event->actorId, QStringLiteral(""));
        QVERIFY(!event->targetId);
        QVERIFY(!SystemEventData::fromContent(content(R"({"actorId":"u"})")));

        const auto poll = PollData::fromContent(content(R"({"pollId":"p","closedAt":"",
            "options":[{"id":"a","idx":0,"text":"A","count":2},{"id":"b","idx":1,"count":3}],
            "myOptionIds":["b",1],"multi":true})"));
        QVERIFY(poll);
        QVERIFY(!poll->closedAt);
        QCOMPARE(poll->options.size(), 2);
        QCOMPARE(poll->options.at(1).text, QStringLiteral(""));
        // Adds up the option counts, 2 + 3. The voter total is a separate field, which this JSON
        // leaves out.
        QCOMPARE(poll->totalVotes(), 5);
        // The chosen ids are compared as text, so the number 1 in the list answers to "1". Option
        // "a" has votes, but none of them is one's own.
        QVERIFY(poll->isChosen("b") && poll->isChosen("1") && !poll->isChosen("a"));
        QVERIFY(poll->multi && !poll->anonymous);
    }

    void reactionList() {
        const auto reactions = MessageReaction::listFromJson(
            parse(R"([{"emoji":"a","count":1}, 3, {"emoji":"b","count":0}])"));
        QCOMPARE(reactions.size(), 1);
        QCOMPARE(reactions.first().emoji, QStringLiteral("a"));
        // A single reaction object isn't taken as a list of one; the result is empty.
        QVERIFY(MessageReaction::listFromJson(parse(R"({"emoji":"a","count":1})")).isEmpty());
    }

    void presenceAndUsers() {
        QVERIFY(!Presence::fromJson(parse(R"({"online":true,"lastSeenAt":""})")).lastSeenAt);
        const Presence presence = Presence::fromJson(parse(R"({"online":true,"lastSeenAt":1000})"));
        QVERIFY(presence.online);
        // The number on the wire is in milliseconds and micros() in microseconds, so 1000 becomes
        // 1,000,000.
        QCOMPARE(presence.lastSeenAt->micros(), 1'000'000);

        const User user = User::fromJson(parse(R"({"id":42})"));
        QCOMPARE(user.id, QStringLiteral("42"));
        QVERIFY(user.email.isEmpty() && !user.bio && !user.isAdmin && !user.online);
        // Both spellings of the admin key are looked at, and a false in one doesn't hide a true in
        // the other.
        QVERIFY(User::fromJson(parse(R"({"id":1,"isAdmin":false,"is_admin":true})")).isAdmin);
        QVERIFY(!User::fromJson(parse(R"({"id":1,"online":"true"})")).online);
    }

    // Shows how a JSON value turns into text. It has to be exact, because ids that arrive as
    // numbers are compared as strings.
    void textFormOfNumbers_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("text");
        QTest::newRow("integer") << QByteArray("42") << "42";
        QTest::newRow("negative") << QByteArray("-7") << "-7";
        // Larger than a signed 64-bit number can hold but within the unsigned range. A double
        // keeps about 17 digits and would lose the end of these 20.
        QTest::newRow("beyond doubles")
            << QByteArray("12345678901234567891") << "12345678901234567891";
        // A whole real loses its ".0", so 5.0 and 5 give one and the same text; a true fraction
        // keeps its digits.
        QTest::newRow("whole real") << QByteArray("5.0") << "5";
        QTest::newRow("fraction") << QByteArray("2.5") << "2.5";
        QTest::newRow("flag") << QByteArray("true") << "true";
        QTest::newRow("string") << QByteArray(R"("ab")") << "ab";
    }
    void textFormOfNumbers() {
        QFETCH(QByteArray, json);
        QFETCH(QString, text);
        QCOMPARE(json_read::textForm(parse(json)), text);
    }

    void foldersAndChannels() {
        const Folder folder =
            Folder::fromJson(parse(R"({"id":1,"name":"Work","chatIds":["a","a","b",3]})"));
        QCOMPARE(folder.id, QStringLiteral("1"));
        // The second "a" is dropped, the order of first appearance is kept and the number 3
        // becomes text.
        QCOMPARE(folder.chatIds, (QList<QString>{"a", "b", "3"}));
        QVERIFY(!folder.emoji);
        QVERIFY(Folder::fromJson(parse(R"({"id":"f"})")).chatIds.isEmpty());
        QCOMPARE(Folder::fromJson(parse(R"({"id":"f"})")).name, QStringLiteral(""));

        const ChannelSearchItem hit =
            ChannelSearchItem::fromJson(parse(R"({"id":"c","subscriberCount":3})"));
        QCOMPARE(hit.username, QStringLiteral(""));
        QCOMPARE(hit.title, QStringLiteral(""));
        QCOMPARE(hit.subscriberCount, 3);
    }

    // Qt's JSON values hold these numbers as doubles, so the conversion must not let 12.0 become a
    // chat id that differs from the "12" read from the wire.
    void qtJsonValuesReadTheSame() {
        // Callers holding Qt's JSON values convert them; whole numbers stay integers.
        const QJsonObject object{{"seq", 5.0},
                                 {"chatId", 12.0},
                                 {"kind", "photo"},
                                 {"content", QJsonObject{{"mime", "a/b"}, {"width", 10.0}}}};
        const Message m = Message::fromServer(fromQJson(object));
        QCOMPARE(m.seq, 5);
        QCOMPARE(m.chatId, QStringLiteral("12"));
        QCOMPARE(m.media->width, std::optional<qint64>(10));
    }
};

int main(int argc, char** argv) {
    // Set before the application object and the first time conversion, since the time zone may be
    // looked up once and then remembered. Setting it later could leave local times in the
    // machine's own zone.
    qputenv("TZ", "Europe/Berlin");
    QCoreApplication app(argc, argv);
    TestServerReaders test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_server_readers.moc"
