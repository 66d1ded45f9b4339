// The list's rows follow the window as row changes, never a reset: new messages at the newest
// end, older pages at the old end (so the view keeps its reading position), albums and runs
// changing their rows in place, blocked senders leaving.
#include "features/chats/providers/message_list_model.h"
#include "features/conversation/ui/messages/message_items_model.h"
#include "message_samples.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace veltro;
using test::sampleDay;
using test::sampleMessage;

namespace {

Message text(qint64 seq, const QString& sender = QStringLiteral("bob")) {
    return sampleMessage(seq, sender, sampleDay(0, 8).addSecs(seq * 60));
}

QList<Message> texts(qint64 first, qint64 last) {
    QList<Message> out;
    for (qint64 seq = first; seq <= last; ++seq) out << text(seq);
    return out;
}

qint64 seqAt(const MessageItemsModel& model, int row) {
    return model.data(model.index(row), MessageItemsModel::SeqRole).toLongLong();
}

// The items model over a window the test feeds, watched for resets and checked by the tester.
struct Rig {
    explicit Rig(int limit = 100) {
        model.setChatId(QStringLiteral("c1"));
        model.setCurrentUserId(QStringLiteral("me"));
        window = std::make_shared<MessageListModel>(QStringLiteral("c1"), limit);
        model.followWindow(window);
    }
    MessageItemsModel model;
    std::shared_ptr<MessageListModel> window;
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::QtTest};
    QSignalSpy resets{&model, &QAbstractItemModel::modelReset};
    QSignalSpy inserts{&model, &QAbstractItemModel::rowsInserted};
    QSignalSpy removals{&model, &QAbstractItemModel::rowsRemoved};
    QSignalSpy changes{&model, &QAbstractItemModel::dataChanged};
};

}  // namespace

class TestMessageItemsModel : public QObject {
    Q_OBJECT

private slots:
    // Row 0 is the newest: a new message is one row inserted at 0; in a full window the oldest
    // row leaves from the end.
    void newMessagesInsertAtTheNewestEnd() {
        Rig rig(10);
        rig.window->setMessages(texts(1, 10));
        QCOMPARE(rig.model.rowCount(), 10);
        QCOMPARE(seqAt(rig.model, 0), 10);
        rig.inserts.clear();
        rig.removals.clear();
        rig.window->setMessages(texts(2, 11));
        QCOMPARE(rig.inserts.size(), 1);
        QCOMPARE(rig.inserts[0].at(1).toInt(), 0);
        QCOMPARE(rig.removals.size(), 1);
        QCOMPARE(rig.removals[0].at(1).toInt(), 9);  // removed before the insert
        QCOMPARE(seqAt(rig.model, 0), 11);
        QCOMPARE(rig.resets.size(), 0);
    }

    // A larger window adds its older messages at the old end only, once it has read them; the
    // rows shown stay put (their persistent indexes keep their rows) and the list never empties.
    void largerWindowAddsAtTheOldEnd() {
        Rig rig(100);
        rig.window->setMessages(texts(101, 200));
        const QPersistentModelIndex newest = rig.model.index(0);
        const QPersistentModelIndex oldest = rig.model.index(99);
        rig.inserts.clear();
        auto larger = std::make_shared<MessageListModel>(QStringLiteral("c1"), 200);
        rig.model.followWindow(larger);
        QVERIFY(rig.model.growing());
        QCOMPARE(rig.model.rowCount(), 100);
        larger->setMessages(texts(1, 200));
        QVERIFY(!rig.model.growing());
        QCOMPARE(rig.model.rowCount(), 200);
        QCOMPARE(rig.inserts.size(), 1);
        QCOMPARE(rig.inserts[0].at(1).toInt(), 100);
        QCOMPARE(rig.inserts[0].at(2).toInt(), 199);
        QCOMPARE(newest.row(), 0);
        QCOMPARE(oldest.row(), 99);
        QCOMPARE(rig.resets.size(), 0);
        // The old window's changes no longer reach the rows.
        rig.window->setMessages(texts(150, 249));
        QCOMPARE(rig.model.rowCount(), 200);
    }

    // A photo that joins an album changes the album's row instead of adding one; a message
    // that joins a run changes the row before it (no longer last of its run).
    void albumsAndRunsChangeRowsInPlace() {
        Rig rig;
        const QString g = QStringLiteral("g");
        const Message p1 =
            sampleMessage(1, QStringLiteral("bob"), sampleDay(), MessageKind::photo, g);
        const Message p2 =
            sampleMessage(2, QStringLiteral("bob"), sampleDay(0, 12, 0, 1), MessageKind::photo, g);
        const Message p3 =
            sampleMessage(3, QStringLiteral("bob"), sampleDay(0, 12, 0, 2), MessageKind::photo, g);
        rig.window->setMessages({p1, p2});
        QCOMPARE(rig.model.rowCount(), 1);
        rig.inserts.clear();
        rig.changes.clear();
        rig.window->setMessages({p1, p2, p3});
        QCOMPARE(rig.model.rowCount(), 1);
        QCOMPARE(rig.inserts.size(), 0);
        QCOMPARE(rig.changes.size(), 1);
        QCOMPARE(rig.model.data(rig.model.index(0), MessageItemsModel::AlbumRole).toList().size(),
                 3);
        QCOMPARE(rig.model.rowOfSeq(3), 0);

        Message follower =
            sampleMessage(4, QStringLiteral("bob"), sampleDay(0, 12, 1), MessageKind::text);
        rig.changes.clear();
        rig.window->setMessages({p1, p2, p3, follower});
        QCOMPARE(rig.changes.size(), 1);
        QCOMPARE(rig.changes[0].at(0).toModelIndex().row(), 1);
        QVERIFY(!rig.model.data(rig.model.index(1), MessageItemsModel::IsLastInRunRole).toBool());
        QCOMPARE(rig.resets.size(), 0);
    }

    // Blocking a sender removes that sender's rows; the divider appears as one row change.
    void blockedSendersAndDividerAreRowChanges() {
        Rig rig;
        rig.window->setMessages({text(1), text(2, QStringLiteral("eve")), text(3)});
        rig.model.setBlockedUserIds({QStringLiteral("eve")});
        QCOMPARE(rig.model.rowCount(), 2);
        QCOMPARE(rig.removals.size(), 1);
        QVERIFY(!rig.model.findBySeq(2).isValid());
        QCOMPARE(rig.model.rowOfSeq(3), 0);
        rig.changes.clear();
        rig.model.setUnreadDividerSeq(3);
        QCOMPARE(rig.changes.size(), 1);
        QVERIFY(rig.model.data(rig.model.index(0), MessageItemsModel::UnreadDividerRole).toBool());
        QCOMPARE(rig.resets.size(), 0);
    }

    // A pending message that the server confirms keeps its row.
    void confirmedPendingKeepsItsRow() {
        Rig rig;
        Message pending = text(-7, QStringLiteral("me"));
        pending.clientMsgId = QStringLiteral("x1");
        pending.status = MessageStatus::pending;
        rig.window->setMessages({text(1), pending});
        rig.inserts.clear();
        rig.removals.clear();
        Message confirmed = pending;
        confirmed.seq = 2;
        confirmed.status = MessageStatus::sent;
        rig.window->setMessages({text(1), confirmed});
        QCOMPARE(rig.inserts.size(), 0);
        QCOMPARE(rig.removals.size(), 0);
        QCOMPARE(seqAt(rig.model, 0), 2);
        QCOMPARE(rig.resets.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestMessageItemsModel)
#include "test_message_items_model.moc"
