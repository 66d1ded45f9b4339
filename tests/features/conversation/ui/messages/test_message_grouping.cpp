// Runs, albums and the list items built over a window: where a run breaks, which photos join,
// and where the date headers and the unread divider stand.
#include "features/conversation/ui/messages/message_grouping.h"
#include "message_samples.h"

#include <QTest>

using namespace veltro;
using test::sampleDay;
using test::sampleMessage;

namespace {

// "ff" / "tf" ... : isFirst and isLast of each message, as t and f.
QString flags(const QList<GroupInfo>& groups) {
    QStringList out;
    for (const GroupInfo& g : groups) {
        out << QString(g.isFirst ? 't' : 'f') + QString(g.isLast ? 't' : 'f');
    }
    return out.join(' ');
}

// The albums as "start:length" pairs.
QString albumsText(const QMap<int, QList<Message>>& albums) {
    QStringList out;
    for (auto it = albums.cbegin(); it != albums.cend(); ++it) {
        out << QStringLiteral("%1:%2").arg(it.key()).arg(it->size());
    }
    return out.join(' ');
}

}  // namespace

class TestMessageGrouping : public QObject {
    Q_OBJECT

private slots:
    void runs_data() {
        QTest::addColumn<QList<Message>>("messages");
        QTest::addColumn<QString>("expected");
        const auto a = [](qint64 seq, const QDateTime& at, MessageKind kind = MessageKind::text) {
            return sampleMessage(seq, QStringLiteral("ann"), at, kind);
        };
        const auto b = [](qint64 seq, const QDateTime& at) {
            return sampleMessage(seq, QStringLiteral("bob"), at);
        };
        QTest::newRow("299 s apart is one run")
            << QList{a(1, sampleDay(0, 12, 0, 0)), a(2, sampleDay(0, 12, 4, 59))} << "tf ft";
        QTest::newRow("300 s apart is two runs")
            << QList{a(1, sampleDay(0, 12, 0, 0)), a(2, sampleDay(0, 12, 5, 0))} << "tt tt";
        QTest::newRow("10 s across midnight is two runs")
            << QList{a(1, sampleDay(0, 23, 59, 55)), a(2, sampleDay(1, 0, 0, 5))} << "tt tt";
        QTest::newRow("another sender breaks the run")
            << QList{a(1, sampleDay()), b(2, sampleDay(0, 12, 0, 10)),
                     a(3, sampleDay(0, 12, 0, 20))}
            << "tt tt tt";
        QTest::newRow("a system message breaks the run and stands alone")
            << QList{a(1, sampleDay()), a(2, sampleDay(0, 12, 0, 5), MessageKind::system),
                     a(3, sampleDay(0, 12, 0, 10))}
            << "tt tt tt";
        QTest::newRow("a run of three")
            << QList{a(1, sampleDay()), a(2, sampleDay(0, 12, 1)), a(3, sampleDay(0, 12, 2))}
            << "tf ff ft";
        QTest::newRow("the gap counts between neighbours only")
            << QList{a(1, sampleDay()), a(2, sampleDay(0, 12, 4)), a(3, sampleDay(0, 12, 8))}
            << "tf ff ft";
        QTest::newRow("a lone message") << QList{a(1, sampleDay())} << "tt";
    }
    void runs() {
        QFETCH(QList<Message>, messages);
        QFETCH(QString, expected);
        QCOMPARE(flags(computeGrouping(messages)), expected);
    }

    void albums_data() {
        QTest::addColumn<QList<Message>>("messages");
        QTest::addColumn<QString>("expected");
        const auto media = [](qint64 seq, const QString& sender, MessageKind kind,
                              std::optional<QString> group) {
            return sampleMessage(seq, sender, sampleDay(0, 12, 0, int(seq)), kind, group);
        };
        const QString ann = QStringLiteral("ann");
        const QString bob = QStringLiteral("bob");
        const QString g = QStringLiteral("g1");
        QTest::newRow("a single photo of a group is no album")
            << QList{media(1, ann, MessageKind::photo, g)} << "";
        QTest::newRow("two senders are two bubbles")
            << QList{media(1, ann, MessageKind::photo, g), media(2, bob, MessageKind::photo, g)}
            << "";
        QTest::newRow("photo, video, photo of one group are one album")
            << QList{media(1, ann, MessageKind::photo, g), media(2, ann, MessageKind::video, g),
                     media(3, ann, MessageKind::photo, g)}
            << "0:3";
        QTest::newRow("photos without a group never join")
            << QList{media(1, ann, MessageKind::photo, std::nullopt),
                     media(2, ann, MessageKind::photo, std::nullopt)}
            << "";
        QTest::newRow("another group starts another album")
            << QList{media(1, ann, MessageKind::photo, g), media(2, ann, MessageKind::photo, g),
                     media(3, ann, MessageKind::photo, QStringLiteral("g2")),
                     media(4, ann, MessageKind::photo, QStringLiteral("g2"))}
            << "0:2 2:2";
        QTest::newRow("a file of the group ends the album")
            << QList{media(1, ann, MessageKind::photo, g), media(2, ann, MessageKind::photo, g),
                     media(3, ann, MessageKind::file, g), media(4, ann, MessageKind::photo, g)}
            << "0:2";
        QList<Message> twelve;
        for (int i = 0; i < 12; ++i) twelve << media(i + 1, ann, MessageKind::photo, g);
        QTest::newRow("twelve photos are one album of twelve") << twelve << "0:12";
    }
    void albums() {
        QFETCH(QList<Message>, messages);
        QFETCH(QString, expected);
        QCOMPARE(albumsText(computeAlbums(messages)), expected);
    }

    // Which items carry a date header ("H"), given each message's local time.
    void dateHeaders_data() {
        QTest::addColumn<QList<QDateTime>>("times");
        QTest::addColumn<QString>("expected");
        QTest::newRow("the first message always has one") << QList{sampleDay()} << "H";
        QTest::newRow("one second either side of midnight")
            << QList{sampleDay(0, 23, 59, 59), sampleDay(1, 0, 0, 0)} << "H H";
        QTest::newRow("the same day from first to last second")
            << QList{sampleDay(0, 0, 0, 0), sampleDay(0, 23, 59, 59)} << "H -";
        QTest::newRow("days apart, then the same day")
            << QList{sampleDay(-3), sampleDay(0, 9), sampleDay(0, 18)} << "H H -";
    }
    void dateHeaders() {
        QFETCH(QList<QDateTime>, times);
        QFETCH(QString, expected);
        QList<Message> messages;
        for (int i = 0; i < times.size(); ++i) {
            messages << sampleMessage(i + 1, QStringLiteral("ann"), times.at(i));
        }
        QStringList got;
        for (const MessageListItem& item : buildMessageListItems(messages, {})) {
            got << (item.dateHeader ? QStringLiteral("H") : QStringLiteral("-"));
        }
        QCOMPARE(got.join(' '), expected);
    }

    // In a group someone else's run shows the name on its first message and the avatar on its
    // last; an album is one item whose divider stands above it when any of its messages is the
    // first unread one.
    void groupItems() {
        Chat chat;
        chat.id = QStringLiteral("c1");
        chat.type = QStringLiteral("group");
        User bob;
        bob.id = QStringLiteral("bob");
        bob.name = QStringLiteral("Боб");
        chat.members = {bob};
        const QString g = QStringLiteral("g1");
        const QList<Message> messages{
            sampleMessage(1, QStringLiteral("bob"), sampleDay(0, 12, 0)),
            sampleMessage(2, QStringLiteral("bob"), sampleDay(0, 12, 1), MessageKind::photo, g),
            sampleMessage(3, QStringLiteral("bob"), sampleDay(0, 12, 1, 1), MessageKind::photo, g),
            sampleMessage(4, QStringLiteral("me"), sampleDay(0, 12, 2)),
        };
        const QList<MessageListItem> items =
            buildMessageListItems(messages, {QStringLiteral("me"), chat, 3});
        QCOMPARE(items.size(), 3);
        QCOMPARE(items[0].senderName, std::optional(QStringLiteral("Боб")));
        QVERIFY(!items[0].showAvatar);
        QVERIFY(items[0].showAvatarColumn);
        QCOMPARE(items[1].album.size(), 2);
        QVERIFY(items[1].unreadDivider);
        QVERIFY(items[1].showAvatar);
        QVERIFY(!items[1].senderName);
        QVERIFY(items[2].isMine);
        QVERIFY(!items[2].showAvatarColumn);
        QVERIFY(!items[2].senderName);
        QVERIFY(!items[0].unreadDivider && !items[2].unreadDivider);
    }

    // Ticks in a dialog follow the peer's read position; a reply finds its quote in the window.
    void dialogItems() {
        Chat chat;
        chat.id = QStringLiteral("c1");
        chat.type = QStringLiteral("dialog");
        chat.peerLastReadSeq = 2;
        Message reply = sampleMessage(3, QStringLiteral("me"), sampleDay(0, 12, 2));
        reply.replyToSeq = 1;
        Message lostReply = sampleMessage(4, QStringLiteral("me"), sampleDay(0, 12, 3));
        lostReply.replyToSeq = 99;
        const QList<Message> messages{sampleMessage(1, QStringLiteral("bob"), sampleDay()),
                                      sampleMessage(2, QStringLiteral("me"), sampleDay(0, 12, 1)),
                                      reply, lostReply};
        const QList<MessageListItem> items =
            buildMessageListItems(messages, {QStringLiteral("me"), chat, 0});
        QVERIFY(items[1].isRead);
        QVERIFY(!items[2].isRead);
        QCOMPARE(items[2].replyTo->seq, 1);
        QVERIFY(!items[3].replyTo);
        QVERIFY(!items[0].senderName);
    }
};

QTEST_GUILESS_MAIN(TestMessageGrouping)
#include "test_message_grouping.moc"
