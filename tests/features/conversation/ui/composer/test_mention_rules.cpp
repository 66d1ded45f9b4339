// The composer's text rules: which members a typed mention suggests, how a picked one replaces
// the token, and insertion at the caret or over a selection.
#include "features/conversation/ui/composer/composer_text.h"
#include "features/conversation/ui/composer/mention_rules.h"

#include <QTest>

using namespace veltro;

namespace {
// Checks the text rules as plain functions over values: mentionMatches suggests members,
// applyMention puts a user name in place of the token, and insertAtCursor writes text over the
// selection. The helpers build one fixed chat of nine users and a ComposerText whose base and
// extent coincide. Qt Test pairs each slot with the "_data" slot of the same name and runs it once
// per row, so the two must be renamed together and fetch the same column names. Offsets count
// UTF-16 units.
User member(const QString& id, const QString& username, const QString& name = {}) {
    User user;
    user.id = id;
    user.username = username;
    user.name = name;
    return user;
}

// The current user first, then eight others in the chat's order.
QList<User> members() {
    // The expected lists in the rows depend on this order and spelling. "al" begins the user name
    // alice and also occurs in Alston, while grace and heidi exist so that a list of six is
    // visibly cut short.
    return {member("me", "demo", "Демо"),
            member("u1", "alice", "Alice Smith"),
            member("u2", "bob", "Боб"),
            member("u3", "carol_99"),
            member("u4", "dave", "Dave Alston"),
            member("u5", "eve"),
            member("u6", "frank"),
            member("u7", "grace"),
            member("u8", "heidi")};
}

// Keeps the order of the users, so comparing the names checks the ranking as well as the
// membership.
QStringList usernames(const QList<User>& users) {
    QStringList names;
    for (const User& user : users) names << user.username;
    return names;
}

// The caret collapsed at `caret`; -1 for a field without a selection.
ComposerText at(const QString& text, int caret) {
    return {text, caret, caret};
}
}  // namespace

class TestMentionRules : public QObject {
    Q_OBJECT

private slots:
    void matches_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QStringList>("expected");
        const QStringList firstSix{"alice", "bob", "carol_99", "dave", "eve", "frank"};
        // With caret -1 the end of the text counts as the caret, so the bare @ is a token with
        // nothing typed after it.
        QTest::newRow("@ alone lists six others in order") << "@" << -1 << firstSix;
        QTest::newRow("@ after a blank") << "hi @" << -1 << firstSix;
        QTest::newRow("@ after a line break") << "hi\n@" << -1 << firstSix;
        QTest::newRow("@ after a no-break space")
            << QString("hi\u00A0@ali") << -1 << QStringList{"alice"};
        QTest::newRow("@ after a letter (an address)") << "mail@al" << -1 << QStringList{};
        QTest::newRow("user name prefix, any case") << "@ALI" << -1 << QStringList{"alice"};
        // "ston" is found inside the display name Dave Alston. The user name alone would not
        // match, as it has to start with the typed text.
        QTest::newRow("display name contains") << "@ston" << -1 << QStringList{"dave"};
        QTest::newRow("display name contains, any case") << "@SMITH" << -1 << QStringList{"alice"};
        // "ob" lies inside bob but does not start it, and that member's display name is Cyrillic,
        // so neither rule applies.
        QTest::newRow("user name is a prefix match only") << "@ob" << -1 << QStringList{};
        QTest::newRow("name or user name, in member order")
            << "@al" << -1 << QStringList{"alice", "dave"};
        QTest::newRow("underscore and digits") << "@carol_9" << -1 << QStringList{"carol_99"};
        // The display name Боб does contain these letters, so the empty list shows that Cyrillic
        // letters do not form a token at all.
        QTest::newRow("Cyrillic token lists nothing") << "@Бо" << -1 << QStringList{};
        QTest::newRow("the current user is never listed") << "@dem" << -1 << QStringList{};
        QTest::newRow("token ended by a blank") << "@al " << -1 << QStringList{};
        // In many regular expression dialects "$" also matches just before a final line break, so
        // a pattern ending that way would still find a token here.
        QTest::newRow("token before a final line break") << "@al\n" << -1 << QStringList{};
        QTest::newRow("two @ in a row") << "@@al" << -1 << QStringList{};
        // Only the text before the caret counts: offset 4 is right after "@ali", and " rest" is
        // ignored.
        QTest::newRow("caret inside the text") << "@ali rest" << 4 << QStringList{"alice"};
        QTest::newRow("caret before the token") << "x @al" << 1 << QStringList{};
        QTest::newRow("caret beyond the text is clamped") << "@bo" << 99 << QStringList{"bob"};
    }
    void matches() {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(QStringList, expected);
        // The last argument is the id of the current user, not the user name, which is "demo".
        QCOMPARE(usernames(mentionMatches(at(text, caret), members(), "me")), expected);
    }

    void noMembersNoMatches() { QVERIFY(mentionMatches(at("@", -1), {}, "me").isEmpty()); }

    // The selection's base is the caret that counts: a selection dragged backwards from the end
    // of a token still has its base there.
    void selectionBaseIsTheCaret() {
        // The numbers are the selection's start, its end and the cursor. A cursor at the start, 4,
        // puts the base at the other end, 8, where the blank in "@ali xyz" has already ended the
        // token.
        const ComposerText backwards = ComposerText::fromField("@ali xyz", 4, 8, 4);
        QCOMPARE(backwards.caret(), 8);
        QVERIFY(mentionMatches(backwards, members(), "me").isEmpty());
        const ComposerText forwards = ComposerText::fromField("@ali xyz", 4, 8, 8);
        QCOMPARE(forwards.caret(), 4);
        QCOMPARE(usernames(mentionMatches(forwards, members(), "me")), QStringList{"alice"});
    }

    void apply_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("expected");  // "" when nothing is applied
        QTest::addColumn<int>("expectedCaret");
        // The token starts at offset 3 and "@alice " is 7 units long with its trailing blank, so
        // the caret lands at 10.
        QTest::newRow("at the end") << "hi @al" << -1 << "hi @alice " << 10;
        QTest::newRow("bare @") << "@" << -1 << "@alice " << 7;
        // The rest keeps its own blank, hence two in a row; caret 7 stands between them.
        QTest::newRow("in the middle keeps the rest")
            << "@al and more" << 3 << "@alice  and more" << 7;
        QTest::newRow("earlier @ in the text stays") << "a@b c @al" << -1 << "a@b c @alice " << 13;
        // The caret of 0 is a filler: apply() returns before comparing it when no text is
        // expected.
        QTest::newRow("no token before the caret") << "hello" << -1 << "" << 0;
        QTest::newRow("address is no token") << "mail@al" << -1 << "" << 0;
    }
    void apply() {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(QString, expected);
        QFETCH(int, expectedCaret);
        const std::optional<ComposerText> result = applyMention(at(text, caret), "alice");
        // An empty string can stand for "no result" because an applied mention leaves at least the
        // user name in the text. The early return keeps the empty optional from being dereferenced
        // below.
        if (expected.isEmpty()) {
            QVERIFY(!result);
            return;
        }
        QVERIFY(result);
        QCOMPARE(result->text, expected);
        QCOMPARE(result->caret(), expectedCaret);
        // Base and extent must agree, so that typing goes on after the mention instead of
        // replacing a selection.
        QCOMPARE(result->extent, expectedCaret);
    }

    void insert_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("base");
        QTest::addColumn<int>("extent");
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("expectedCaret");
        QTest::newRow("at the caret") << "abc" << 1 << 1 << "X"
                                      << "aXbc" << 2;
        QTest::newRow("no selection appends") << "abc" << -1 << -1 << "X"
                                              << "abcX" << 4;
        QTest::newRow("replaces a selection") << "abcd" << 1 << 3 << "X"
                                              << "aXd" << 2;
        // The smaller offset is where the replacement starts, whichever end is the base: "bc"
        // goes, and the caret is 1 + 1 = 2.
        QTest::newRow("replaces a backwards selection") << "abcd" << 3 << 1 << "X"
                                                        << "aXd" << 2;
        // The emoji is a surrogate pair, two QChars, so the caret moves from 6 to 8, not to 7.
        QTest::newRow("emoji over a selection") << "hello world" << 6 << 11 << "😀"
                                                << "hello 😀" << 8;
        QTest::newRow("into an empty field") << "" << 0 << 0 << "👍"
                                             << "👍" << 2;
        // Both offsets of 9 fall back to the length, 2, and the insertion then ends at 3.
        QTest::newRow("offsets beyond the text clamp") << "ab" << 9 << 9 << "X"
                                                       << "abX" << 3;
    }
    void insert() {
        QFETCH(QString, text);
        QFETCH(int, base);
        QFETCH(int, extent);
        QFETCH(QString, inserted);
        QFETCH(QString, expected);
        QFETCH(int, expectedCaret);
        const ComposerText result = insertAtCursor({text, base, extent}, inserted);
        QCOMPARE(result.text, expected);
        QCOMPARE(result.base, expectedCaret);
        QCOMPARE(result.extent, expectedCaret);
    }
};

// No application object is created, so code tested here must not need an event loop or fonts.
QTEST_APPLESS_MAIN(TestMentionRules)
#include "test_mention_rules.moc"
