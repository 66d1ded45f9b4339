/*
 * Pins how User and AuthResult are read from JSON and how User is written back. Literals are
 * decoded and passed to fromJson, and the slots then check the fields that come out or the
 * JsonReadError thrown instead. A slot ending in _data supplies the rows for the slot with the
 * same name before the suffix, so a new input needs only a new row. No state is shared between the
 * slots, so they can run alone or in any order.
 */
#include "core/data/user.h"
#include "features/auth/data/auth_result.h"

#include <QTest>

using namespace veltro;

namespace {
// The decoded value is dereferenced without a check, so the text passed in has to be valid JSON.
Json parse(const char* text) {
    return *decodeJson(std::string_view(text));
}
}  // namespace

class TestAuthModels : public QObject {
    Q_OBJECT
private slots:
    void idAloneGivesAnEmptyUser() {
        const User user = User::fromJson(parse(R"({"id": 42})"));
        // A numeric id is accepted and turned into text: 42 becomes "42".
        QCOMPARE(user.id, QStringLiteral("42"));
        QCOMPARE(user.email, QString());
        // QString equality does not tell null from empty, so the comparison above passes for both.
        // This line holds the field to the empty, non-null kind.
        QVERIFY(!user.email.isNull());
        QCOMPARE(user.username, QString());
        QCOMPARE(user.name, QString());
        // Optional texts stay unset when their key is absent, which is a different state from an
        // empty text.
        QVERIFY(!user.avatarKey && !user.bio && !user.phone && !user.publicEmail &&
                !user.phoneE164);
        QVERIFY(!user.isAdmin && !user.online && !user.phoneVerified && !user.phoneDiscoverable);
        QVERIFY(!user.lastSeenAt);
    }

    void flags_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("isAdmin");
        QTest::addColumn<bool>("online");
        // Both spellings are present and disagree. The true under is_admin decides, so the result
        // is true.
        QTest::newRow("snake-case admin wins over false")
            << QByteArray(R"({"id":"1","isAdmin":false,"is_admin":true})") << true << false;
        // Only a JSON boolean sets a flag. A flag of another type reads as false and does not
        // throw, unlike the text fields in wrongTypesFailTheRead.
        QTest::newRow("text true is not a flag")
            << QByteArray(R"({"id":"1","isAdmin":"true","online":"true"})") << false << false;
        QTest::newRow("json true")
            << QByteArray(R"({"id":"1","isAdmin":true,"online":true})") << true << true;
        QTest::newRow("number one") << QByteArray(R"({"id":"1","online":1})") << false << false;
    }
    void flags() {
        QFETCH(QByteArray, json);
        QFETCH(bool, isAdmin);
        QFETCH(bool, online);
        const User user = User::fromJson(*decodeJson(json));
        QCOMPARE(user.isAdmin, isAdmin);
        QCOMPARE(user.online, online);
    }

    void lastSeenReadsMillisecondsAndIsoAlike() {
        // 1700000000123 ms since the epoch is 2023-11-14T22:13:20.123Z, the instant written as
        // text below, so the milliseconds have to survive both ways of reading.
        const User fromNumber = User::fromJson(parse(R"({"id":"1","lastSeenAt":1700000000123})"));
        const User fromText =
            User::fromJson(parse(R"({"id":"1","lastSeenAt":"2023-11-14T22:13:20.123Z"})"));
        // Must come before the dereferences below: a failed QVERIFY leaves the slot, so an unset
        // time is never read.
        QVERIFY(fromNumber.lastSeenAt && fromText.lastSeenAt);
        QCOMPARE(fromNumber.lastSeenAt->toIsoUtc(), fromText.lastSeenAt->toIsoUtc());
        // Empty text counts as no time at all, while malformed text such as "yesterday" makes the
        // read throw.
        QVERIFY(!User::fromJson(parse(R"({"id":"1","lastSeenAt":""})")).lastSeenAt);
    }

    void wrongTypesFailTheRead_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("bio number") << QByteArray(R"({"id":"1","bio":5})");
        QTest::newRow("avatar object") << QByteArray(R"({"id":"1","avatarKey":{}})");
        QTest::newRow("phone flag") << QByteArray(R"({"id":"1","phone":true})");
        QTest::newRow("malformed last seen")
            << QByteArray(R"({"id":"1","lastSeenAt":"yesterday"})");
    }
    void wrongTypesFailTheRead() {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(JsonReadError, User::fromJson(*decodeJson(json)));
    }

    void toJsonKeepsFieldOrderAndRoundTrips() {
        const User user = User::fromJson(parse(
            R"({"id":"7","email":"a@b.c","name":"Аня","bio":"","is_admin":true,"lastSeenAt":"2024-01-02T03:04:05.678Z"})"));
        const Json json = user.toJson();
        QStringList keys;
        // The expected order is not alphabetical, so this also needs Json to be a type that keeps
        // keys in insertion order.
        for (auto it = json.begin(); it != json.end(); ++it)
            keys << QString::fromStdString(it.key());
        QCOMPARE(keys, (QStringList{"id", "email", "username", "name", "avatarKey", "bio", "phone",
                                    "publicEmail", "isAdmin", "online", "lastSeenAt",
                                    "phoneVerified", "phoneDiscoverable", "phoneE164"}));
        QVERIFY(json["avatarKey"].is_null());
        // An empty bio is written as empty text and not as null, so it stays distinct from the
        // unset avatarKey above.
        QCOMPARE(json["bio"].get<std::string>(), std::string());
        // The input used is_admin; the output has the one spelling isAdmin.
        QCOMPARE(json["isAdmin"].get<bool>(), true);
        QCOMPARE(json["lastSeenAt"].get<std::string>(), std::string("2024-01-02T03:04:05.678Z"));

        // The written JSON holds null for the unset avatarKey, so this read also shows that null
        // is accepted where a number or an object is refused.
        const User back = User::fromJson(json);
        QCOMPARE(back.name, QStringLiteral("Аня"));
        QCOMPARE(back.lastSeenAt->toIsoUtc(), user.lastSeenAt->toIsoUtc());
        QVERIFY(back.isAdmin);
    }

    void toJsonOmitsAnUnsetLastSeen() {
        const Json json = User::fromJson(parse(R"({"id":"1"})")).toJson();
        // An unset time drops its key altogether, whereas an unset avatarKey keeps its key with a
        // null value.
        QVERIFY(!json.contains("lastSeenAt"));
        QVERIFY(json.contains("avatarKey") && json["avatarKey"].is_null());
    }

    void authResultReadsTokensBesideTheUser() {
        const AuthResult result = AuthResult::fromJson(
            parse(R"({"accessToken":"a","refreshToken":"r","user":{"id":3,"name":"N"}})"));
        QCOMPARE(result.tokens.accessToken, QStringLiteral("a"));
        QCOMPARE(result.tokens.refreshToken, QStringLiteral("r"));
        QCOMPARE(result.user.id, QStringLiteral("3"));
    }

    void malformedAuthReplies_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("no user") << QByteArray(R"({"accessToken":"a","refreshToken":"r"})");
        QTest::newRow("user not an object")
            << QByteArray(R"({"accessToken":"a","refreshToken":"r","user":"u"})");
        // Unlike the user id, which may be a number, a token has to be text.
        QTest::newRow("numeric token")
            << QByteArray(R"({"accessToken":1,"refreshToken":"r","user":{"id":"1"}})");
        QTest::newRow("missing refresh") << QByteArray(R"({"accessToken":"a","user":{"id":"1"}})");
    }
    void malformedAuthReplies() {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(JsonReadError, AuthResult::fromJson(*decodeJson(json)));
    }
};

QTEST_GUILESS_MAIN(TestAuthModels)
#include "test_auth_models.moc"
