// What the chat header shows for each kind of chat: the subtitle's precedence (typing, then the
// channel's subscribers, the group's members, the peer's presence), what the title opens and
// the menu's entries in order.
#include "features/conversation/ui/header/chat_header_values.h"

#include <QTest>

using namespace veltro;

namespace {

const QString kMe = QStringLiteral("me");

User user(const QString& id, const QString& name) {
    User u;
    u.id = id;
    u.name = name;
    return u;
}

// The member count includes the user's own entry, which is added first; the loop then adds the
// others with ids "1", "2" and so on. With 2 members the peer is therefore at index 1. A count of
// 0 still yields the own entry.
Chat chatOf(const QString& type, int members, qint64 subscribers = 0) {
    Chat chat;
    chat.id = QStringLiteral("c1");
    chat.type = type;
    chat.title = QStringLiteral("Чат");
    chat.subscriberCount = subscribers;
    chat.members.append(user(kMe, QStringLiteral("Я")));
    for (int i = 1; i < members; ++i)
        chat.members.append(user(QString::number(i), QStringLiteral("Друг")));
    return chat;
}

// A fixed moment handed to chatHeaderValues, so the expected texts don't depend on when the test
// runs.
const QDateTime kNow(QDate(2026, 3, 10), QTime(12, 0));

}  // namespace

class TestChatHeaderValues : public QObject {
    Q_OBJECT

private slots:
    void subtitle_data() {
        QTest::addColumn<QString>("type");  // "none" for a chat not loaded
        QTest::addColumn<int>("members");
        QTest::addColumn<qint64>("subscribers");
        QTest::addColumn<bool>("withPeer");
        QTest::addColumn<int>("presence");  // -1 unknown, 0 offline, 1 online
        QTest::addColumn<QString>("typing");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("online");

        // The online flag is judged apart from the subtitle: typing replaces the presence text,
        // yet the flag stays true.
        QTest::newRow("a typing peer beats the last seen line")
            << "dialog" << 2 << qint64(0) << true << 1 << "Друг"
            << "typing"
            << "печатает…" << true;
        QTest::newRow("typing in a group beats the member count")
            << "group" << 3 << qint64(0) << false << -1 << "Друг"
            << "typing"
            << "печатает…" << false;
        // Russian plural forms follow the last digits: 21 takes the singular form as 1 does, 3
        // takes "подписчика", and 5 in the group row below takes "участников".
        QTest::newRow("a channel counts its subscribers")
            << "channel" << 1 << qint64(21) << false << -1 << ""
            << "subscribers"
            << "21 подписчик" << false;
        QTest::newRow("a channel with a few subscribers")
            << "channel" << 1 << qint64(3) << false << -1 << ""
            << "subscribers"
            << "3 подписчика" << false;
        // The five include the user's own entry, so the header counts everyone in the group and
        // not just the others.
        QTest::newRow("a group counts its members")
            << "group" << 5 << qint64(0) << false << -1 << ""
            << "members"
            << "5 участников" << false;
        QTest::newRow("an online peer") << "dialog" << 2 << qint64(0) << true << 1 << ""
                                        << "presence"
                                        << "в сети" << true;
        // Offline with no last seen time still gives a text. The next row differs by leaving the
        // presence unset, and an unknown presence must show nothing rather than claim the peer is
        // offline.
        QTest::newRow("a peer never seen") << "dialog" << 2 << qint64(0) << true << 0 << ""
                                           << "presence"
                                           << "не в сети" << false;
        QTest::newRow("presence not known yet: no subtitle")
            << "dialog" << 2 << qint64(0) << true << -1 << ""
            << ""
            << "" << false;
        // The saved flag isn't set in this test; the subtitle is empty because the chat has
        // neither a peer nor a presence.
        QTest::newRow("saved messages: no subtitle")
            << "dialog" << 1 << qint64(0) << false << -1 << ""
            << ""
            << "" << false;
        QTest::newRow("not loaded: no subtitle") << "none" << 0 << qint64(0) << false << -1 << ""
                                                 << ""
                                                 << "" << false;
    }
    void subtitle() {
        QFETCH(QString, type);
        QFETCH(int, members);
        QFETCH(qint64, subscribers);
        QFETCH(bool, withPeer);
        QFETCH(int, presence);
        QFETCH(QString, typing);
        const Chat chat = chatOf(type, members, subscribers);
        ChatHeaderInputs in;
        // The inputs hold a plain pointer to the chat, so the local chat has to live until the
        // values are computed. Null stands for a chat not loaded yet.
        in.chat = type == QLatin1String("none") ? nullptr : &chat;
        // Index 1 exists only from two members up, so a row with a peer must ask for at least 2.
        if (withPeer) in.peer = chat.members.at(1);
        // Below zero the optional stays empty, which is a different input from a known offline
        // presence.
        if (presence >= 0) in.presence = Presence{presence == 1, std::nullopt};
        in.typing = typing;
        const ChatHeaderValues values = chatHeaderValues(in, kNow);
        // QTEST reads the expected value from the named column of the current row, which is why
        // these columns have no QFETCH above.
        QTEST(values.subtitleKind, "kind");
        QTEST(values.subtitle, "text");
        QTEST(values.online, "online");
    }

    void titleTargetAndMenu_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("withPeer");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("profileText");

        // The order matters, since the lists are compared element by element; moving an entry in
        // the menu fails the row.
        const QStringList peerKeys{"menu_profile",    "menu_search", "menu_call_audio",
                                   "menu_call_video", "peer_report", "peer_block"};
        QTest::newRow("group") << "group" << false << false << "group"
                               << QStringList{"menu_profile", "menu_search"} << "Инфо о группе";
        QTest::newRow("channel") << "channel" << false << false << "channel"
                                 << QStringList{"menu_profile", "menu_search"} << "Инфо о канале";
        QTest::newRow("dialog with its peer")
            << "dialog" << false << true << "dialog" << peerKeys << "Профиль";
        QTest::newRow("saved messages: search alone")
            << "dialog" << true << false << "" << QStringList{"menu_search"} << "";
        // Gives the same result as saved messages by another way: the chat isn't marked saved, but
        // without a peer there is no profile to open and nobody to call, report or block.
        QTest::newRow("a dialog whose peer is not known")
            << "dialog" << false << false << "" << QStringList{"menu_search"} << "";
    }
    void titleTargetAndMenu() {
        QFETCH(QString, type);
        QFETCH(bool, saved);
        QFETCH(bool, withPeer);
        QFETCH(QString, profileText);
        // A saved chat holds just the user's own entry; the others get two, so that the peer can
        // be taken from index 1.
        const Chat chat = chatOf(type, saved ? 1 : 2);
        ChatHeaderInputs in;
        in.chat = &chat;
        in.isSaved = saved;
        if (withPeer) in.peer = chat.members.at(1);
        const ChatHeaderValues values = chatHeaderValues(in, kNow);
        QTEST(values.titleTarget, "target");
        QStringList keys;
        for (const ChatHeaderMenuEntry& entry : values.menu) keys.append(entry.key);
        QTEST(keys, "keys");
        // An empty text marks the rows without a profile entry. In the others it must come first,
        // with the same value "profile" for group, channel and dialog while the text differs.
        if (!profileText.isEmpty()) {
            QCOMPARE(values.menu.first().value, QStringLiteral("profile"));
            QCOMPARE(values.menu.first().text, profileText);
        }
        // A missing key yields a default entry, so the comparisons below fail with a readable
        // message instead of reading past the list's end.
        const auto entryOf = [&](const QString& key) {
            for (const ChatHeaderMenuEntry& entry : values.menu)
                if (entry.key == key) return entry;
            return ChatHeaderMenuEntry{};
        };
        if (withPeer) {
            QCOMPARE(entryOf(QStringLiteral("menu_call_video")).value,
                     QStringLiteral("call_video"));
            QCOMPARE(entryOf(QStringLiteral("peer_block")).value, QStringLiteral("block"));
            QCOMPARE(entryOf(QStringLiteral("peer_report")).text, QStringLiteral("Пожаловаться"));
        }
    }
};

// The values are plain data, so a core application without a display or window system is enough.
QTEST_GUILESS_MAIN(TestChatHeaderValues)
#include "test_chat_header_values.moc"
