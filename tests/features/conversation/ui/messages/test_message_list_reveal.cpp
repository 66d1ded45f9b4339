// Bringing a stored message into the list for the in-chat search, over the fake ports and a
// store the test holds: the window grows in pages until it holds the message and never
// shrinks, the list moves to the message even where it has not built its row, and a message
// the store does not hold ends the growth.
#include "fake_list_ports.h"
#include "features/chats/providers/message_list_model.h"
#include "features/conversation/ui/messages/message_list_controller.h"
#include "message_samples.h"

#include <QSignalSpy>
#include <QTest>

using namespace veltro;
using namespace veltro::test;

namespace {

const QString kMe = QStringLiteral("me");

// A chat whose store holds `stored` messages (seqs 1..stored); the list shows the newest
// `windowLimit` of them, read afresh whenever the controller grows the window.
struct StoreRig {
    explicit StoreRig(qint64 stored) {
        for (qint64 seq = 1; seq <= stored; ++seq) {
            store << sampleMessage(seq, seq % 2 ? QStringLiteral("bob") : kMe,
                                   sampleDay(0, 8).addSecs(seq * 60));
        }
        model.setChatId(QStringLiteral("c1"));
        model.setCurrentUserId(kMe);
        Chat chat;
        chat.id = QStringLiteral("c1");
        chat.lastReadSeq = stored;
        model.setChatData(chat);
        controller = std::make_unique<MessageListController>(&model, &geometry, &clock, &sync);
        // The store answers a larger window later, as the real one does.
        QObject::connect(
            controller.get(), &MessageListController::windowLimitChanged, controller.get(),
            [this] { readWindow(controller->windowLimit()); }, Qt::QueuedConnection);
        readWindow(100);
        clock.frame();
        clock.advance(1000);  // the first positioning is over
        geometry.moves.clear();
    }
    void readWindow(int limit) {
        windows << limit;
        window = std::make_shared<MessageListModel>(QStringLiteral("c1"), limit);
        model.followWindow(window);
        window->setMessages(store.mid(std::max<qsizetype>(0, store.size() - limit)));
    }
    // Frames until nothing waits for one (each frame may schedule the next).
    void settle() {
        for (int i = 0; i < 10 && !clock.frameActions.isEmpty(); ++i) clock.frame();
    }

    QList<Message> store;
    QList<int> windows;
    MessageItemsModel model;
    std::shared_ptr<MessageListModel> window;
    FakeListGeometry geometry{model};
    FakeListClock clock;
    FakeListSync sync;
    std::unique_ptr<MessageListController> controller;
};

}  // namespace

class TestMessageListReveal : public QObject {
    Q_OBJECT

private slots:
    // A message of the window whose row the list has not built: the list moves towards it by
    // its share of the content, then places it once the row is built, and flashes it.
    void messageOfTheWindowWithoutItsRow() {
        StoreRig rig(100);
        rig.controller->revealSeq(21);
        QCOMPARE(rig.controller->highlightSeq(), 21);
        rig.clock.frame();
        QCOMPARE(rig.geometry.moves.size(), 1);
        QVERIFY(rig.geometry.moves[0] > 1000);  // far up: seq 21 of 100
        QVERIFY(rig.geometry.reveals.isEmpty());
        rig.geometry.built = {21};
        rig.clock.frame();
        QCOMPARE(rig.geometry.reveals.size(), 1);
        QCOMPARE(rig.geometry.reveals[0].first, rig.model.rowOfSeq(21));
        QCOMPARE(rig.windows, QList<int>{100});  // no page was needed
    }

    // Older than the window: it grows a page at a time until it holds the message, and then
    // stays that large.
    void olderMessageGrowsTheWindowUntilItHoldsIt_data() {
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<qint64>("seq");
        QTest::addColumn<QList<int>>("windows");
        QTest::newRow("one page back") << qint64(150) << qint64(40) << QList<int>{100, 200};
        QTest::newRow("three pages back")
            << qint64(350) << qint64(30) << QList<int>{100, 200, 300, 400};
        QTest::newRow("the oldest of a full page")
            << qint64(200) << qint64(1) << QList<int>{100, 200};
    }
    void olderMessageGrowsTheWindowUntilItHoldsIt() {
        QFETCH(qint64, stored);
        QFETCH(qint64, seq);
        QFETCH(QList<int>, windows);
        StoreRig rig(stored);
        rig.geometry.built = {seq};
        rig.controller->revealSeq(seq);
        QTRY_COMPARE(rig.windows, windows);
        QCOMPARE(rig.controller->windowLimit(), windows.last());
        QVERIFY(rig.model.rowOfSeq(seq) >= 0);
        QCOMPARE(rig.controller->highlightSeq(), seq);
        rig.settle();
        QCOMPARE(rig.geometry.reveals.size(), 1);
        QCOMPARE(rig.geometry.reveals[0].first, rig.model.rowOfSeq(seq));
        // A later reveal of a newer message keeps the large window.
        rig.controller->revealSeq(stored);
        QCOMPARE(rig.controller->windowLimit(), windows.last());
    }

    // A message the store does not hold: the window grows while the store may hold older
    // ones, is read once more, and the reveal ends after a moment without a move or a flash;
    // a message arriving later does not bring it back.
    void messageTheStoreDoesNotHold() {
        StoreRig rig(150);
        rig.store.remove(0, 10);  // 1..10 gone
        rig.readWindow(100);
        rig.windows.clear();
        rig.controller->revealSeq(5);
        QTRY_COMPARE(rig.windows, QList<int>{200});
        rig.readWindow(200);  // the same window delivered again
        QCOMPARE(rig.controller->windowLimit(), 200);
        rig.clock.advance(2000);
        rig.store.prepend(sampleMessage(5, kMe, sampleDay(0, 7)));
        rig.readWindow(200);
        rig.settle();
        QCOMPARE(rig.controller->highlightSeq(), 0);
        QVERIFY(rig.geometry.reveals.isEmpty());
        QCOMPARE(rig.controller->windowLimit(), 200);
    }

    // Newer than the oldest message shown yet not shown (a blocked sender's, say): no page
    // can bring it, so none is read.
    void hiddenMessageReadsNoPage() {
        StoreRig rig(150);
        rig.model.setBlockedUserIds({QStringLiteral("bob")});
        rig.windows.clear();
        rig.controller->revealSeq(141);  // bob's
        QVERIFY(rig.windows.isEmpty());
        QCOMPARE(rig.controller->windowLimit(), 100);
        QCOMPARE(rig.controller->highlightSeq(), 0);
    }

    // A message stored just before the reveal but not yet in the window as last read (the
    // fetch of an older hit): the window is read once more and then holds it.
    void messageStoredJustBeforeTheReveal() {
        StoreRig rig(150);
        rig.store.remove(0, 100);  // the store holds 101..150: the window is not full
        rig.readWindow(100);
        rig.geometry.built = {20};
        rig.controller->revealSeq(20);
        QCOMPARE(rig.controller->highlightSeq(), 0);
        for (qint64 seq = 20; seq >= 1; --seq) {
            rig.store.prepend(sampleMessage(seq, kMe, sampleDay(0, 7).addSecs(seq)));
        }
        rig.readWindow(100);  // what the store's watch delivers once the fetch is written
        QCOMPARE(rig.controller->highlightSeq(), 20);
        rig.settle();
        QCOMPARE(rig.geometry.reveals.size(), 1);
        QCOMPARE(rig.controller->windowLimit(), 100);
    }
};

QTEST_GUILESS_MAIN(TestMessageListReveal)
#include "test_message_list_reveal.moc"
