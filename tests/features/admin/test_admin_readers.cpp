// The administration records' readers: every field as it is read, and every wrong type that
// fails the whole record (integers must be JSON integers, dates must parse, texts must be texts).
#include "features/admin/data/admin_records.h"

#include <QTest>

using namespace veltro;

namespace {

// Feeds JSON literals to the fromJson readers of the administration records and checks the values
// or the failure that comes out. The value tests also fix what is tolerated: a missing or null
// field gives zero, an empty text, an empty list or no value, depending on the field. The failure
// test goes through read, which picks the reader by a record name from the data row and lets its
// exception pass to the caller. The tests share no state, so their order does not matter.
Json parse(const char* text) {
    return Json::parse(text);
}

// Reads `json` as the record named `kind`; throws what the reader throws.
void read(const QString& kind, const Json& json) {
    // Results are dropped because only the exception matters to wrongTypesFail. An unknown name
    // throws nothing and is reported by QFAIL, so a misspelt kind in a row cannot pass unnoticed.
    if (kind == QLatin1String("stats"))
        (void)AdminStats::fromJson(json);
    else if (kind == QLatin1String("user"))
        (void)AdminUser::fromJson(json);
    else if (kind == QLatin1String("users"))
        (void)AdminUserList::fromJson(json);
    else if (kind == QLatin1String("chat"))
        (void)AdminChat::fromJson(json);
    else if (kind == QLatin1String("chats"))
        (void)AdminChatList::fromJson(json);
    else if (kind == QLatin1String("member"))
        (void)AdminChatMember::fromJson(json);
    else if (kind == QLatin1String("report"))
        (void)AdminReport::fromJson(json);
    else
        QFAIL("unknown record");
}

}  // namespace

class TestAdminReaders : public QObject {
    Q_OBJECT

private slots:
    void statsReadEveryCount() {
        const AdminStats s = AdminStats::fromJson(
            parse(R"({"usersTotal":12,"onlineNow":3,"newUsers24h":1,"newUsers7d":4,)"
                  R"("chatsByType":{"dialog":5,"group":2,"channel":null},"messagesTotal":900,)"
                  R"("storageBytes":5000000000})"));
        QCOMPARE(s.usersTotal, 12);
        QCOMPARE(s.onlineNow, 3);
        QCOMPARE(s.newUsers24h, 1);
        QCOMPARE(s.newUsers7d, 4);
        QCOMPARE(s.dialog, 5);
        QCOMPARE(s.group, 2);
        // The input has "channel":null, which counts as zero just like a missing key.
        QCOMPARE(s.channel, 0);
        QCOMPARE(s.messagesTotal, 900);
        // 5000000000 is above the 32-bit range (4294967295 at most, unsigned), so this count needs
        // a 64-bit field.
        QCOMPARE(s.storageBytes, 5000000000LL);

        // With no chatsByType object at all, the three counts by type are still zero.
        const AdminStats bare = AdminStats::fromJson(parse(R"({"usersTotal":1})"));
        QCOMPARE(bare.dialog + bare.group + bare.channel + bare.onlineNow, 0);
    }

    void userReadsEveryField() {
        const AdminUser u = AdminUser::fromJson(parse(
            R"({"id":7,"email":"a@b.c","username":"ann","name":"Анна","isAdmin":true,)"
            R"("banned":false,"online":true,"chatCount":3,"createdAt":"2024-05-01T10:30:00Z",)"
            R"("lastSeenAt":null,"bio":null,"messageCount":12})"));
        // The server's id is the number 7 here and the text "u1" below; both are accepted and kept
        // as text.
        QCOMPARE(u.id, QStringLiteral("7"));
        QCOMPARE(u.email, QStringLiteral("a@b.c"));
        QCOMPARE(u.username, QStringLiteral("ann"));
        QCOMPARE(u.name, QStringLiteral("Анна"));
        QVERIFY(u.isAdmin && !u.banned && u.online);
        QCOMPARE(u.chatCount, 3);
        // Guards the dereference on the next line: QVERIFY leaves the test when there is no date.
        QVERIFY(u.createdAt);
        // The output is UTC with milliseconds, so ".000" appears although the input had no
        // fraction.
        QCOMPARE(u.createdAt->toIsoUtc(), QStringLiteral("2024-05-01T10:30:00.000Z"));

        // isAdmin is the text "true", not a JSON flag. It reads as false and does not throw,
        // unlike a count of the wrong type, so a text never grants the admin flag.
        const AdminUser bare = AdminUser::fromJson(parse(R"({"id":"u1","isAdmin":"true"})"));
        QVERIFY(bare.email.isEmpty() && bare.name.isEmpty() && !bare.isAdmin && !bare.createdAt);
        QCOMPARE(bare.chatCount, 0);
    }

    // A date is a non-empty text; anything else is no date, and a text that does not parse fails.
    void datesOfEveryShape_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("present");
        QTest::newRow("missing") << QByteArray(R"({})") << false;
        QTest::newRow("null") << QByteArray(R"({"createdAt":null})") << false;
        QTest::newRow("empty text") << QByteArray(R"({"createdAt":""})") << false;
        // A number is read as no date rather than as a timestamp, and the record still loads.
        QTest::newRow("a number") << QByteArray(R"({"createdAt":1714559400000})") << false;
        QTest::newRow("with an offset")
            << QByteArray(R"({"createdAt":"2024-05-01T13:30:00+03:00"})") << true;
        QTest::newRow("without a zone")
            << QByteArray(R"({"createdAt":"2024-05-01T10:30:00"})") << true;
    }
    void datesOfEveryShape() {
        QFETCH(QByteArray, json);
        QFETCH(bool, present);
        // These objects hold no id, so a user without one must be readable too.
        const AdminUser user = AdminUser::fromJson(Json::parse(json.toStdString()));
        QCOMPARE(user.createdAt.has_value(), present);
    }

    void zonesAreHonoured() {
        // value() throws when there is no date, so two dates that both failed to be read cannot
        // compare as equal.
        const auto at = [](const char* text) {
            return AdminUser::fromJson(Json{{"createdAt", text}}).createdAt.value();
        };
        // 13:30 at +03:00 is 10:30 UTC, so both texts name the same moment.
        QCOMPARE(at("2024-05-01T13:30:00+03:00"), at("2024-05-01T10:30:00Z"));
        // No zone: the text is local time already.
        const QDateTime local(QDate(2024, 5, 1), QTime(10, 30), Qt::LocalTime);
        // The expected value is built in local time as well, so the result does not depend on the
        // time zone of the machine running the test.
        QCOMPARE(at("2024-05-01T10:30:00").toLocal(), local);
    }

    void chatAndMembersReadEveryField() {
        const AdminChat chat = AdminChat::fromJson(
            parse(R"({"id":3,"type":"group","membersCount":2,"messagesCount":40,"title":"Team",)"
                  R"("username":null,"createdAt":"2024-05-01T10:30:00Z","members":[)"
                  R"({"id":1,"username":"ann","name":"Анна","role":"owner"},{"id":"2"}]})"));
        QCOMPARE(chat.id, QStringLiteral("3"));
        QCOMPARE(chat.type, QStringLiteral("group"));
        QCOMPARE(chat.membersCount, 2);
        QCOMPARE(chat.messagesCount, 40);
        QCOMPARE(chat.title, std::optional<QString>(QStringLiteral("Team")));
        // For a chat, a null username is no value, not an empty text; a member's missing name,
        // checked below, is an empty text instead.
        QCOMPARE(chat.username, std::nullopt);
        QCOMPARE(chat.members.size(), 2);
        QCOMPARE(chat.members[0].role, QStringLiteral("owner"));
        QCOMPARE(chat.members[1].id, QStringLiteral("2"));
        // The second member has nothing but an id, so its role falls back to "member".
        QCOMPARE(chat.members[1].role, QStringLiteral("member"));
        QVERIFY(chat.members[1].name.isEmpty());

        const AdminChatList list =
            AdminChatList::fromJson(parse(R"({"total":1,"chats":[{"id":"9"}]})"));
        QCOMPARE(list.chats.size(), 1);
        // A missing list and a null list both read as empty. A list of another type, such as
        // {"users":{}}, fails in wrongTypesFail.
        QVERIFY(AdminChatList::fromJson(parse(R"({})")).chats.isEmpty());
        QVERIFY(AdminUserList::fromJson(parse(R"({"users":null})")).users.isEmpty());
    }

    void reportReadsEveryField() {
        const AdminReport r = AdminReport::fromJson(
            parse(R"({"id":5,"targetType":"message","reason":"spam","reporterId":2,)"
                  R"("reporterUsername":"bob","targetUserId":null,"targetMessageId":77,)"
                  R"("messageText":"buy now","comment":"ads","createdAt":"2024-05-01T10:30:00Z",)"
                  R"("status":"open","resolvedAt":null})"));
        QCOMPARE(r.id, QStringLiteral("5"));
        QCOMPARE(r.targetType, QStringLiteral("message"));
        // reporterId arrives as the number 2 and is kept as the text "2", by the same rule as the
        // record's own id.
        QCOMPARE(r.reporterId, std::optional<QString>(QStringLiteral("2")));
        QCOMPARE(r.reporterUsername, std::optional<QString>(QStringLiteral("bob")));
        // A report on a message has a null targetUserId, which must stay distinguishable from an
        // id.
        QCOMPARE(r.targetUserId, std::nullopt);
        QCOMPARE(r.targetMessageId, std::optional<QString>(QStringLiteral("77")));
        QCOMPARE(r.messageText, std::optional<QString>(QStringLiteral("buy now")));
        QCOMPARE(r.comment, std::optional<QString>(QStringLiteral("ads")));
        QVERIFY(r.createdAt);
    }

    void reasonLabels_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("label");
        QTest::newRow("spam") << "spam"
                              << "Спам";
        QTest::newRow("abuse") << "abuse"
                               << "Оскорбления и абьюз";
        QTest::newRow("csam, the panel's own label") << "csam"
                                                     << "Несовершеннолетние";
        QTest::newRow("violence") << "violence"
                                  << "Насилие и угрозы";
        QTest::newRow("other") << "other"
                               << "Другое";
        // A code without a label comes back unchanged, so a reason the client does not know is
        // still shown.
        QTest::newRow("unknown code as it is") << "scam"
                                               << "scam";
    }
    void reasonLabels() {
        QFETCH(QString, code);
        QFETCH(QString, label);
        // Only the reason is set, since the label is derived from the code alone.
        AdminReport report;
        report.reason = code;
        QCOMPARE(report.reasonLabel(), label);
    }

    // Every value of the wrong type fails the whole record, also in fields that are not kept.
    void wrongTypesFail_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("json");
        // Shortens the rows below to a name, the record name that read understands, and the JSON
        // text.
        const auto row = [](const char* name, const char* kind, const char* json) {
            QTest::newRow(name) << QString::fromLatin1(kind) << QByteArray(json);
        };
        // 5.0 is a whole number in value but a real in JSON, so it is refused; the same holds for
        // 3.0 in chatCount below.
        row("stats: a real", "stats", R"({"usersTotal":5.0})");
        row("stats: a text", "stats", R"({"onlineNow":"3"})");
        row("stats: a flag", "stats", R"({"messagesTotal":true})");
        row("stats: chatsByType not an object", "stats", R"({"chatsByType":[1,2]})");
        row("stats: a real count by type", "stats", R"({"chatsByType":{"group":1.5}})");
        row("stats: storage as text", "stats", R"({"storageBytes":"1024"})");
        row("user: chatCount as text", "user", R"({"id":"1","chatCount":"3"})");
        row("user: chatCount real", "user", R"({"id":"1","chatCount":3.0})");
        row("user: malformed createdAt", "user", R"({"id":"1","createdAt":"yesterday"})");
        // The text has the shape of a date, but there is no month 13. The resolvedAt row at the
        // end does the same with 30 February.
        row("user: malformed lastSeenAt", "user",
            R"({"id":"1","lastSeenAt":"2024-13-01T00:00:00Z"})");
        row("user: bio not a text", "user", R"({"id":"1","bio":42})");
        row("user: messageCount real", "user", R"({"id":"1","messageCount":1.5})");
        row("users: total real", "users", R"({"users":[],"total":1.5})");
        row("users: users not an array", "users", R"({"users":{}})");
        row("users: an element not an object", "users", R"({"users":["u1"]})");
        // The first user is valid; the bad chatCount of the second must fail the whole list, not
        // just drop that element.
        row("users: a bad element", "users",
            R"({"users":[{"id":"1"},{"id":"2","chatCount":"x"}]})");
        row("chat: membersCount text", "chat", R"({"id":"1","membersCount":"2"})");
        row("chat: messagesCount real", "chat", R"({"id":"1","messagesCount":2.5})");
        row("chat: title a number", "chat", R"({"id":"1","title":7})");
        row("chat: username a flag", "chat", R"({"id":"1","username":false})");
        row("chat: members not an array", "chat", R"({"id":"1","members":{"id":"2"}})");
        row("chat: malformed createdAt", "chat", R"({"id":"1","createdAt":"soon"})");
        row("chats: total text", "chats", R"({"chats":[],"total":"1"})");
        // Null is accepted in place of a list but not as an element of one.
        row("chats: an element not an object", "chats", R"({"chats":[null]})");
        row("report: reporterUsername a number", "report", R"({"id":"1","reporterUsername":5})");
        row("report: targetUsername a list", "report", R"({"id":"1","targetUsername":[]})");
        row("report: messageText a number", "report", R"({"id":"1","messageText":1})");
        row("report: comment an object", "report", R"({"id":"1","comment":{}})");
        row("report: malformed createdAt", "report", R"({"id":"1","createdAt":"x"})");
        row("report: malformed resolvedAt", "report",
            R"({"id":"1","resolvedAt":"2024-02-30T00:00:00Z"})");
    }
    void wrongTypesFail() {
        QFETCH(QString, kind);
        QFETCH(QByteArray, json);
        // Each row is well-formed JSON, so parsing succeeds and the expected JsonReadError has to
        // come from the reader.
        QVERIFY_THROWS_EXCEPTION(JsonReadError, read(kind, Json::parse(json.toStdString())));
    }
};

QTEST_GUILESS_MAIN(TestAdminReaders)
#include "test_admin_readers.moc"
