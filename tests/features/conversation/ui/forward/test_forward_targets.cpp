// Which chats the forward picker offers and how its search narrows them: only chats the user
// may write into, the display name alone searched, trimmed and without regard to case; and
// whose colour and picture each row's avatar shows, or the saved-messages mark.
#include "features/conversation/ui/forward/forward_targets.h"

#include <QTest>

// Lets a Chat be a column of a data table, as the avatar test needs. The macro has to stand
// outside any namespace, hence the qualified name.
Q_DECLARE_METATYPE(veltro::Chat)

using namespace veltro;

namespace {

const QString kMe = QStringLiteral("me");

// Without an avatar the key stays unset, which stands for a user with no picture.
User user(const QString& id, const QString& name, const QString& username,
          std::optional<QString> avatar = std::nullopt) {
    User u;
    u.id = id;
    u.name = name;
    u.username = username;
    u.avatarKey = avatar;
    return u;
}

// A role of nullopt makes a chat the user has left. An empty title on a dialog means that its name
// has to come from the members.
Chat chat(const QString& id, const QString& type, const QString& title,
          std::optional<QString> myRole = QStringLiteral("member"), QList<User> members = {}) {
    Chat c;
    c.id = id;
    c.type = type;
    c.title = title;
    c.myRole = myRole;
    c.members = std::move(members);
    return c;
}

// Newest activity first, as the store lists them.
QList<Chat> storeList() {
    const User me = user(kMe, QStringLiteral("Я"), QStringLiteral("me"));
    // Four of the six may be written into. The two others are channels, one with the plain member
    // role and one with no role. "zoya" occurs only in Anna's user name, so a match on it would
    // show that user names are searched.
    return {
        chat("dialog", "dialog", {}, QStringLiteral("member"),
             {me, user("ann", QStringLiteral("Анна Смирнова"), QStringLiteral("zoya_ann"))}),
        chat("saved", "dialog", {}, QStringLiteral("member"), {me}),
        chat("group", "group", QStringLiteral("Команда Релиза")),
        chat("own-channel", "channel", QStringLiteral("Заметки"), QStringLiteral("admin")),
        chat("read-channel", "channel", QStringLiteral("Новости"), QStringLiteral("member")),
        chat("left-channel", "channel", QStringLiteral("Новости старые"), std::nullopt),
    };
}

// Ids are enough to compare, and they keep the order, so a reordered result fails too.
QStringList idsOf(const QList<Chat>& chats) {
    QStringList ids;
    for (const Chat& c : chats) ids << c.id;
    return ids;
}

}  // namespace

class TestForwardTargets : public QObject {
    Q_OBJECT

private slots:
    void narrowsByDisplayName_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("ids");
        // The order of storeList() without its last two channels.
        const QStringList writable{"dialog", "saved", "group", "own-channel"};
        QTest::newRow("empty: every chat the user may write into, in store order")
            << QString() << writable;
        QTest::newRow("blanks alone: the same") << QStringLiteral("   ") << writable;
        // Trimmed to "анна", which matches "Анна Смирнова" once case is ignored.
        QTest::newRow("blanks around are trimmed")
            << QStringLiteral("  анна ") << QStringList{"dialog"};
        QTest::newRow("case does not matter") << QStringLiteral("КОМАНДА") << QStringList{"group"};
        // A match at the start of the second word of "Команда Релиза", so the search is not tied
        // to the start of the name.
        QTest::newRow("inside the name") << QStringLiteral("релиз") << QStringList{"group"};
        // This chat's title is empty and the user is its only member, so the match can only come
        // from the name made up for such a dialog.
        QTest::newRow("the saved chat by its display name")
            << QStringLiteral("избран") << QStringList{"saved"};
        QTest::newRow("the user name is not searched") << QStringLiteral("zoya") << QStringList{};
        // The query fits the titles of both the read and the left channel, so the empty result
        // comes from the right to write, not from the search.
        QTest::newRow("a channel the user only reads is never offered")
            << QStringLiteral("новости") << QStringList{};
        QTest::newRow("a channel the user administers is")
            << QStringLiteral("заметки") << QStringList{"own-channel"};
        QTest::newRow("nothing matches") << QStringLiteral("xyz") << QStringList{};
    }
    void narrowsByDisplayName() {
        QFETCH(QString, query);
        QFETCH(QStringList, ids);
        QCOMPARE(idsOf(forwardTargets(storeList(), kMe, query)), ids);
    }

    void noChatsAtAll() { QVERIFY(forwardTargets({}, kMe, QString()).isEmpty()); }

    void avatarFollowsThePeerOrTheChat_data() {
        QTest::addColumn<Chat>("target");
        QTest::addColumn<QString>("seed");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<bool>("saved");
        // Both users have pictures, so a row that took the wrong member's would fail.
        const User me =
            user(kMe, QStringLiteral("Я"), QStringLiteral("me"), QStringLiteral("my-pic"));
        const User ann =
            user("ann", QStringLiteral("Анна"), QStringLiteral("ann"), QStringLiteral("ann-pic"));
        QTest::newRow("dialog: the peer's colour and picture")
            << chat("d1", "dialog", {}, QStringLiteral("member"), {me, ann}) << "ann"
            << "ann-pic" << false;
        QTest::newRow("group: the chat's colour, no picture even with members")
            << chat("g1", "group", QStringLiteral("Г"), QStringLiteral("member"), {me, ann}) << "g1"
            << "" << false;
        Chat pictured =
            chat("c1", "channel", QStringLiteral("К"), QStringLiteral("admin"), {me, ann});
        // Set afterwards, because chat() has no parameter for the chat's own picture.
        pictured.avatarKey = QStringLiteral("channel-pic");
        QTest::newRow("channel: the chat's colour and the channel's own picture, never a reader's")
            << pictured << "c1"
            << "channel-pic" << false;
        QTest::newRow("channel without a picture: the chat's colour, not a reader's picture")
            << chat("c2", "channel", QStringLiteral("К"), QStringLiteral("admin"), {me, ann})
            << "c2"
            << "" << false;
        // With no peer to take a colour from, the seed falls back to the chat's id. Having no
        // members is not the same as holding only the user, so this is not the saved chat.
        QTest::newRow("dialog without members: the chat's colour")
            << chat("d3", "dialog", QStringLiteral("Д"), QStringLiteral("member")) << "d3"
            << "" << false;
        // The seed is still the peer's id; only the picture is empty.
        QTest::newRow("dialog without a picture")
            << chat("d2", "dialog", {}, QStringLiteral("member"),
                    {me, user("bob", QStringLiteral("Боб"), QStringLiteral("bob"))})
            << "bob"
            << "" << false;
        // A dialog whose one member is the user. The user's own "my-pic" must not appear.
        QTest::newRow("saved messages: the saved-messages mark, no picture")
            << chat("s1", "dialog", {}, QStringLiteral("member"), {me}) << "s1"
            << "" << true;
    }
    void avatarFollowsThePeerOrTheChat() {
        QFETCH(Chat, target);
        QFETCH(QString, seed);
        QFETCH(QString, picture);
        QFETCH(bool, saved);
        // The parentheses keep the macro from splitting the braced list at its commas.
        QCOMPARE(forwardAvatarOf(target, kMe), (ForwardAvatar{seed, picture, saved}));
    }
};

// Only plain functions are tested, so no GUI application is started.
QTEST_GUILESS_MAIN(TestForwardTargets)
#include "test_forward_targets.moc"
