/*
 * Checks the text form in which a message's content and its reactions are stored, and that reading
 * it back loses nothing. A fixed list of sample messages is encoded by contentForStore and
 * compared character by character with the expected text; the same samples then go through
 * parseStoredContent and are encoded again. Further tables cover small and partly filled records
 * and stored text that is damaged or merely looks like JSON. The tables refer to the samples by
 * position, and the last test needs the time zone that main sets.
 */
#include "features/chats/data/chat_models.h"

#include <QCoreApplication>
#include <QTest>

using namespace veltro;

namespace {

// iso must be a valid time, because the optional is dereferenced without a look. Use it for
// literals in this test only.
DateTime utc(const char* iso) {
    return *DateTime::parseIso(QString::fromLatin1(iso));
}

// everyKindRoundTrips rebuilds its copy from the same base, so the fields set here are equal from
// the start and differences can come from the stored content alone.
Message base(MessageKind kind) {
    Message message;
    message.chatId = QStringLiteral("c1");
    message.seq = 5;
    message.senderId = QStringLiteral("u1");
    message.kind = kind;
    message.createdAt = utc("2024-05-01T10:30:00Z");
    return message;
}

// One message of every kind with every record its stored form keeps.
QList<Message> everyKind() {
    QList<Message> messages;

    Message text = base(MessageKind::text);
    // Quotes, a line break, a tab, a backslash and letters beyond ASCII: a text without extras is
    // stored as it is, so none of these may be escaped.
    text.text = QStringLiteral("Привет, \"мир\"\n\t\\ ✓");
    messages << text;

    Message rich = base(MessageKind::text);
    rich.text = QStringLiteral("see e.org/page");
    rich.forwardedFrom = ForwardInfo{"c9", "u9", "Вера", 12};
    rich.mentions = {QStringLiteral("anna"), QStringLiteral("boris")};
    rich.linkPreview = LinkPreview{"e.org/page", "Title", "Desc", "e.org/i.png", "E"};
    messages << rich;

    // A text that itself looks like a stored object. If it were stored bare, reading would return
    // "fake" with a mention of "x", so the encoder has to wrap it in an object of its own.
    Message braces = base(MessageKind::text);
    braces.text = QStringLiteral(R"({"text":"fake","mentions":["x"]})");
    messages << braces;

    const QList<MessageKind> mediaKinds{MessageKind::photo, MessageKind::video, MessageKind::file,
                                        MessageKind::voice, MessageKind::videoNote};
    for (MessageKind kind : mediaKinds) {
        Message media = base(kind);
        media.text = QStringLiteral("caption");
        // Besides the caption in the record, the message text is set to the same string. Both are
        // written, so the expected form has a "caption" and a "text" key.
        media.media = MessageMedia{"att", "caption", "video/mp4", 1280,       720,
                                   99999, 61000,     "thumb",     "clip.mp4", "album"};
        media.replyToSeq = 3;
        // The missing chat id and sequence leave no keys behind, while the empty sender name is
        // still written as an empty string.
        media.forwardedFrom = ForwardInfo{{}, "u9", "", {}};
        messages << media;
    }

    Message poll = base(MessageKind::poll);
    // The closing time has microseconds, which must survive; times with whole seconds, as in the
    // location below, are written with three decimals.
    poll.poll = PollData{
        "p1",   "Когда?", {PollOption{"o1", 0, "Сейчас", 2}, PollOption{"o2", 1, "Потом", 0}},
        true,   true,     utc("2024-05-02T08:00:00.123456Z"),
        {"o1"}, 2};
    // Reading a stored poll returns its question as the text, so the sample must carry the same
    // string or the round trip would differ.
    poll.text = poll.poll->question;
    messages << poll;

    Message location = base(MessageKind::location);
    location.location =
        LocationData{55.0, 37.617, true, utc("2024-05-01T11:00:00Z"), utc("2024-05-01T10:31:00Z")};
    messages << location;

    Message call = base(MessageKind::call);
    call.call = CallData{"call-1", true, "missed", 0};
    messages << call;

    Message system = base(MessageKind::system);
    system.systemEvent = SystemEventData{"member_added", "u1", "u2", {}};
    messages << system;
    return messages;
}

}  // namespace

class TestStoredCodecs : public QObject {
    Q_OBJECT
private slots:
    // The comparison is exact, so the order of keys and the choice of which keys are left out
    // belong to what is tested. Changing either in the encoder makes these rows fail even if the
    // result still reads back.
    void storedText_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("stored");
        const QStringList expected{
            QStringLiteral("Привет, \"мир\"\n\t\\ ✓"),
            QStringLiteral(
                R"({"text":"see e.org/page","forwardedFrom":{"chatId":"c9","senderId":"u9","senderName":"Вера","origSeq":12},"mentions":["anna","boris"],"linkPreview":{"url":"e.org/page","title":"Title","description":"Desc","image":"e.org/i.png","siteName":"E"}})"),
            QStringLiteral("{\"text\":\"{\\\"text\\\":\\\"fake\\\",\\\"mentions\\\":[\\\"x\\\"]}\","
                           "\"mentions\":[]}"),
        };
        for (int i = 0; i < expected.size(); ++i) QTest::addRow("text %d", i) << i << expected[i];
        const QString media = QStringLiteral(
            R"({"attachmentId":"att","caption":"caption","mime":"video/mp4","width":1280,"height":720,"size":99999,"durationMs":61000,"thumbAttachmentId":"thumb","name":"clip.mp4","mediaGroupId":"album","replyToSeq":3,"text":"caption","forwardedFrom":{"senderId":"u9","senderName":""}})");
        // The five media kinds share one record and one stored form; the kind itself doesn't
        // appear in it, which is why the reader has to be told the kind.
        for (int i = 3; i < 8; ++i) QTest::addRow("media %d", i) << i << media;
        QTest::newRow("poll")
            << 8
            << QStringLiteral(
                   R"({"pollId":"p1","question":"Когда?","options":[{"id":"o1","idx":0,"text":"Сейчас","count":2},{"id":"o2","idx":1,"text":"Потом","count":0}],"multi":true,"anonymous":true,"closedAt":"2024-05-02T08:00:00.123456Z","myOptionIds":["o1"],"totalVoters":2})");
        // 55.0 keeps its fraction, so the coordinate stays a real number in the stored text.
        QTest::newRow("location")
            << 9
            << QStringLiteral(
                   R"({"lat":55.0,"lon":37.617,"live":true,"expiresAt":"2024-05-01T11:00:00.000Z","updatedAt":"2024-05-01T10:31:00.000Z"})");
        // The stored call begins with an "event" key that is no value of the record above. The
        // duration of 0 is written and not treated as missing.
        QTest::newRow("call")
            << 10
            << QStringLiteral(
                   R"({"event":"call","callId":"call-1","video":true,"status":"missed","durationMs":0})");
        QTest::newRow("system")
            << 11 << QStringLiteral(R"({"event":"member_added","actorId":"u1","targetId":"u2"})");
    }
    void storedText() {
        QFETCH(int, index);
        QFETCH(QString, stored);
        QCOMPARE(Message::contentForStore(everyKind().at(index)), stored);
    }

    // Copies each part of the StoredContent into a fresh message and encodes that again. Comparing
    // the two texts stands in for comparing the records field by field: a part lost on reading
    // would be missing from the second text. A new part of StoredContent must be copied here too,
    // or its loss goes unnoticed.
    void everyKindRoundTrips() {
        for (const Message& message : everyKind()) {
            const QString stored = Message::contentForStore(message);
            const StoredContent read = Message::parseStoredContent(stored, message.kind);
            Message back = base(message.kind);
            back.text = read.text;
            back.media = read.media;
            back.poll = read.poll;
            back.systemEvent = read.systemEvent;
            back.forwardedFrom = read.forwardedFrom;
            back.mentions = read.mentions;
            back.linkPreview = read.linkPreview;
            back.location = read.location;
            back.call = read.call;
            // The media form contains "replyToSeq":3, so without this line the second encoding
            // would lack that key and differ.
            back.replyToSeq = message.replyToSeq;  // kept in a column of its own
            QCOMPARE(back.text, message.text);
            QCOMPARE(Message::contentForStore(back), stored);
            QCOMPARE(back.previewText(), message.previewText());
        }
    }

    // The encoding happens while the table is built; smallForms itself just compares two strings.
    void smallForms_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        Message hello = base(MessageKind::text);
        hello.text = QStringLiteral("hello");
        QTest::newRow("plain text has no quotes") << Message::contentForStore(hello) << "hello";

        Message mention = base(MessageKind::text);
        mention.text = QStringLiteral("hi");
        mention.mentions = {QStringLiteral("anna")};
        QTest::newRow("one mention")
            << Message::contentForStore(mention) << R"({"text":"hi","mentions":["anna"]})";

        Message reply = base(MessageKind::photo);
        reply.media = MessageMedia{};
        reply.media->caption = QStringLiteral("a");
        reply.replyToSeq = 7;
        QTest::newRow("caption then reply")
            << Message::contentForStore(reply) << R"({"caption":"a","replyToSeq":7})";

        // An empty caption leaves no key, so it can't hide the text "a", which is written under
        // its own key.
        Message attachmentOnly = base(MessageKind::photo);
        attachmentOnly.media = MessageMedia{};
        attachmentOnly.media->attachmentId = QStringLiteral("x");
        attachmentOnly.media->caption = QStringLiteral("");
        attachmentOnly.text = QStringLiteral("a");
        QTest::newRow("empty caption left out")
            << Message::contentForStore(attachmentOnly) << R"({"attachmentId":"x","text":"a"})";

        // When the record that belongs to the kind is missing, the stored form is an empty object
        // and not an empty string. reading_data shows that "{}" is read back for a poll as no
        // record.
        QTest::newRow("photo without media")
            << Message::contentForStore(base(MessageKind::photo)) << "{}";
        QTest::newRow("poll without poll")
            << Message::contentForStore(base(MessageKind::poll)) << "{}";
        QTest::newRow("call without call")
            << Message::contentForStore(base(MessageKind::call)) << "{}";

        // The live flag and both times are left out for a fixed location, and the reader takes a
        // missing flag as false (see liveFlagOnlyWhenLive).
        Message still = base(MessageKind::location);
        still.location = LocationData{-0.5, 100.0, false, {}, {}};
        QTest::newRow("location not live")
            << Message::contentForStore(still) << R"({"lat":-0.5,"lon":100.0})";

        // An empty chat id is left out just like one without a value.
        QTest::newRow("forward without chat")
            << QString::fromUtf8(
                   encodeJson(ForwardInfo{QStringLiteral(""), "u", "n", {}}.toContent()))
            << R"({"senderId":"u","senderName":"n"})";
        QTest::newRow("reactions")
            << MessageReaction::encodeList({{"👍", 2, true}, {"🔥", 1, false}})
            << R"([{"emoji":"👍","count":2,"mine":true},{"emoji":"🔥","count":1,"mine":false}])";
        QTest::newRow("no reactions") << MessageReaction::encodeList({}) << "[]";
        // Control characters become an escape with four lower-case hex digits, and the quote gets
        // a backslash.
        QTest::newRow("control characters")
            << QString::fromUtf8(encodeJson(Json(std::string("a\x01\x1f\"b"))))
            << "\"a\\u0001\\u001f\\\"b\"";
    }
    void smallForms() {
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        QCOMPARE(stored, expected);
    }

    // The kind decides how stored text is taken. For a text message, something that isn't a
    // recognised object is shown as it stands; for the other kinds such input gives an empty text
    // and no record.
    void reading_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("hasRecord");
        const int text = int(MessageKind::text);
        const int photo = int(MessageKind::photo);
        QTest::newRow("plain") << "hello" << text << "hello" << false;
        // An object counts as the encoder's own form when it has a forward, mentions or a link
        // preview. This one has none, so it is a text somebody typed and comes back whole, braces
        // included.
        QTest::newRow("object without the three")
            << R"({"text":"x","a":1})" << text << R"({"text":"x","a":1})" << false;
        // The mentions key counts even when its list is empty. That lets the encoder mark a
        // wrapped text with an empty list, as it does for the sample that looks like JSON.
        QTest::newRow("object with empty mentions of old data")
            << R"({"text":"x","mentions":[]})" << text << "x" << false;
        QTest::newRow("brace not JSON") << "{oops" << text << "{oops" << false;
        QTest::newRow("brace array") << "{]" << text << "{]" << false;
        QTest::newRow("forward") << R"({"text":"t","forwardedFrom":{"senderId":"u"}})" << text
                                 << "t" << true;
        // One unreadable record makes the whole stored string the text; the reader doesn't return
        // "t" with the forward quietly missing.
        QTest::newRow("forward with bad origSeq")
            << R"({"text":"t","forwardedFrom":{"senderId":"u","origSeq":"x"}})" << text
            << R"({"text":"t","forwardedFrom":{"senderId":"u","origSeq":"x"}})" << false;
        // The caption wins over the text when both are stored. The next row has no caption and so
        // falls back to the text.
        QTest::newRow("photo caption first")
            << R"({"caption":"a","text":"b"})" << photo << "a" << true;
        QTest::newRow("photo text when no caption")
            << R"({"attachmentId":"x","text":"a"})" << photo << "a" << true;
        QTest::newRow("photo not JSON") << "caption" << photo << "" << false;
        QTest::newRow("photo array") << "[1]" << photo << "" << false;
        QTest::newRow("poll empty") << "{}" << int(MessageKind::poll) << "" << false;
        // A broken poll loses its question as well: the result is empty rather than half a record,
        // and no error reaches the caller.
        QTest::newRow("poll with bad options") << R"({"pollId":"p","question":"q","options":3})"
                                               << int(MessageKind::poll) << "" << false;
        QTest::newRow("location") << R"({"lat":1.0,"lon":2.0})" << int(MessageKind::location) << ""
                                  << true;
        QTest::newRow("call with bad duration")
            << R"({"callId":"c","durationMs":"x"})" << int(MessageKind::call) << "" << false;
    }
    void reading() {
        QFETCH(QString, stored);
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(bool, hasRecord);
        const StoredContent read = Message::parseStoredContent(stored, MessageKind(kind));
        QCOMPARE(read.text, text);
        // Sums up whether the reader found more than text. Mentions are a list and not an
        // optional, so an empty list counts as nothing found.
        const bool record = read.media || read.poll || read.systemEvent || read.forwardedFrom ||
                            read.linkPreview || read.location || read.call ||
                            !read.mentions.isEmpty();
        QCOMPARE(record, hasRecord);
    }

    // Completes the location row of smallForms_data: a true flag is written, and a stored location
    // without the key reads back as not live.
    void liveFlagOnlyWhenLive() {
        Message live = base(MessageKind::location);
        live.location = LocationData{1.5, 2.5, true, {}, {}};
        QCOMPARE(Message::contentForStore(live),
                 QStringLiteral(R"({"lat":1.5,"lon":2.5,"live":true})"));
        const auto read =
            Message::parseStoredContent(R"({"lat":1.5,"lon":2.5})", MessageKind::location);
        QVERIFY(read.location && !read.location->live);
    }

    // Damaged stored reactions must give an empty list and never an exception. The flag column
    // stands for a missing value, which the text column couldn't tell from an empty string.
    void reactionsDecode_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("none");
        QTest::addColumn<int>("count");
        QTest::newRow("none") << QString() << true << 0;
        QTest::newRow("empty") << "" << false << 0;
        QTest::newRow("null") << "null" << false << 0;
        QTest::newRow("not JSON") << "[{" << false << 0;
        // One bad count costs the whole list, whereas the entries in the last row are dropped one
        // by one: an empty emoji, a count of 0 and a bare number.
        QTest::newRow("bad count") << R"([{"emoji":"a","count":"x"}])" << false << 0;
        QTest::newRow("two") << R"([{"emoji":"a","count":1},{"emoji":"b","count":2,"mine":true}])"
                             << false << 2;
        QTest::newRow("dropped") << R"([{"emoji":"","count":1},{"emoji":"b","count":0},7])" << false
                                 << 0;
    }
    void reactionsDecode() {
        QFETCH(QString, text);
        QFETCH(bool, none);
        QFETCH(int, count);
        const auto reactions =
            MessageReaction::decodeList(none ? std::nullopt : std::optional<QString>(text));
        QCOMPARE(reactions.size(), count);
    }

    void reactionsRoundTrip() {
        const QList<MessageReaction> reactions{{"👍", 2, true}, {"🔥", 1, false}};
        const auto back = MessageReaction::decodeList(MessageReaction::encodeList(reactions));
        QCOMPARE(back.size(), 2);
        QCOMPARE(back.at(0).emoji, QStringLiteral("👍"));
        QVERIFY(back.at(0).mine && !back.at(1).mine);
        QCOMPARE(back.at(1).count, 1);
    }

    // Turns a local time into UTC text and back. The second comparison makes sure that the instant
    // returns as the same local date and time, not shifted by the two hours.
    void localTimeIsWrittenAsUtc() {
        // 1 May 2024 12:30:00 in Berlin (UTC+2).
        const QDateTime local(QDate(2024, 5, 1), QTime(12, 30), Qt::LocalTime);
        const DateTime time = DateTime::fromQDateTime(local);
        QCOMPARE(time.toIsoUtc(), QStringLiteral("2024-05-01T10:30:00.000Z"));
        QCOMPARE(DateTime::parseIso(time.toIsoUtc())->toLocal(), local);
    }
};

int main(int argc, char** argv) {
    // Must come before the first time conversion: localTimeIsWrittenAsUtc expects 12:30 local time
    // to be 10:30 UTC, which holds for Berlin's summer time but not for an arbitrary machine.
    qputenv("TZ", "Europe/Berlin");
    QCoreApplication app(argc, argv);
    TestStoredCodecs test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_stored_codecs.moc"
