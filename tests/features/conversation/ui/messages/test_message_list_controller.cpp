// The message list's first positioning, jumps, paging and read marking, over a fake geometry
// and a fake clock: what is reported read, when, and what never is.
#include "fake_list_ports.h"
#include "features/chats/providers/message_list_model.h"
#include "features/conversation/ui/messages/message_list_controller.h"
#include "message_samples.h"

#include <QTest>

using namespace veltro;
using namespace veltro::test;

namespace {

const QString kMe = QStringLiteral("me");
const QString kBob = QStringLiteral("bob");

Message from(const QString& sender, qint64 seq) {
    // A few minutes apart, all on one day.
    return sampleMessage(seq, sender, sampleDay(0, 8).addSecs(seq * 60));
}

QList<Message> conversation(qint64 first, qint64 last) {
    QList<Message> out;
    for (qint64 seq = first; seq <= last; ++seq) out << from(seq % 3 == 0 ? kMe : kBob, seq);
    return out;
}

// One chat's list: the items model over a window fed by the test, and the controller over the
// fake ports.
struct ListRig {
    explicit ListRig(int limit = 100, MessageListSettings settings = {}) {
        model.setChatId(QStringLiteral("c1"));
        model.setCurrentUserId(kMe);
        window = std::make_shared<MessageListModel>(QStringLiteral("c1"), limit);
        model.followWindow(window);
        controller =
            std::make_unique<MessageListController>(&model, &geometry, &clock, &sync, settings);
    }
    void openChat(qint64 lastReadSeq, const QList<Message>& messages) {
        Chat chat;
        chat.id = QStringLiteral("c1");
        chat.type = QStringLiteral("dialog");
        chat.lastReadSeq = lastReadSeq;
        model.setChatData(chat);
        window->setMessages(messages);
    }

    MessageItemsModel model;
    std::shared_ptr<MessageListModel> window;
    FakeListGeometry geometry{model};
    FakeListClock clock;
    FakeListSync sync;
    std::unique_ptr<MessageListController> controller;
};

}  // namespace

class TestMessageListController : public QObject {
    Q_OBJECT

private slots:
    // The divider stands above the first message of someone else after the read position;
    // nothing is reported until the jump has found that bubble, then what is on screen is.
    void unreadJumpFindsTheBubbleThenMarks() {
        ListRig rig;
        rig.geometry.onScreen = {4, 5, 6, 7};
        rig.openChat(3, conversation(1, 8));  // 6 is mine: the first unread is 4
        QCOMPARE(rig.controller->unreadDividerSeq(), 4);
        QCOMPARE(rig.model.unreadDividerSeq(), 4);
        QVERIFY(rig.controller->jumpingToUnread());
        rig.clock.frame();  // the first attempt: 4 has no delegate yet, the list moves near it
        QCOMPARE(rig.geometry.moves.size(), 1);
        rig.controller->onScroll();  // scrolling during the jump reports nothing
        QVERIFY(rig.sync.marked.isEmpty());

        rig.geometry.built = {4};
        rig.clock.advance(80);
        QVERIFY(!rig.controller->jumpingToUnread());
        QCOMPARE(rig.geometry.reveals.size(), 1);
        QCOMPARE(rig.geometry.reveals[0].first, rig.model.rowOfSeq(4));
        QCOMPARE(rig.geometry.reveals[0].second, 0.1);
        QCOMPARE(rig.sync.marked, QList<qint64>{7});
        // Later attempts are cancelled.
        rig.clock.advance(1000);
        QCOMPARE(rig.geometry.reveals.size(), 1);
    }

    // A jump that never finds its bubble ends at its give-up time and then reports what is on
    // screen: a list too short to scroll gets no scroll event that would.
    void unreadJumpThatGivesUpStillMarks() {
        ListRig rig;
        rig.geometry.scrollExtent = 0;
        rig.geometry.onScreen = {1, 2, 3, 4, 5};
        rig.openChat(2, conversation(1, 5));
        rig.clock.frame();
        rig.clock.advance(699);
        QVERIFY(rig.controller->jumpingToUnread());
        QVERIFY(rig.sync.marked.isEmpty());
        rig.clock.advance(1);
        QVERIFY(!rig.controller->jumpingToUnread());
        QCOMPARE(rig.sync.marked, QList<qint64>{5});
    }

    // Messages that arrive while the jump places the list (the sync right after opening) keep
    // the list where the jump puts it, and the jump still ends: marking goes on afterwards.
    void arrivalsDuringTheUnreadJumpDoNotStopMarking() {
        ListRig rig;
        rig.openChat(2, conversation(1, 20));
        rig.clock.frame();
        rig.window->setMessages(conversation(1, 22));
        rig.clock.frame();
        rig.clock.advance(700);
        QVERIFY(!rig.controller->jumpingToUnread());
        rig.geometry.onScreen = {20, 21, 22};
        rig.geometry.scrollOffset = 0;  // the user scrolled down to the newest
        rig.controller->onScroll();
        QCOMPARE(rig.sync.marked.last(), 22);
        rig.window->setMessages(conversation(1, 23));
        QCOMPARE(rig.sync.marked.last(), 23);
    }

    // In a full window a new message pushes the oldest out: the length stays, yet the message
    // at the bottom is reported and the list follows it.
    void fullWindowKeepsMarkingAtTheBottom() {
        ListRig rig(100);
        rig.openChat(100, conversation(1, 100));  // nothing unread: the list sits at the bottom
        rig.clock.frame();
        rig.clock.advance(100);
        QVERIFY(!rig.controller->jumpingToUnread());
        rig.geometry.scrollOffset = 40;  // near the bottom
        rig.geometry.moves.clear();
        rig.window->setMessages(conversation(2, 101));
        QCOMPARE(rig.model.messageCount(), 100);
        QCOMPARE(rig.sync.marked, QList<qint64>{101});
        rig.clock.frame();  // the bottom jump is scheduled
        rig.clock.frame();  // and runs
        QCOMPARE(rig.geometry.moves, QList<double>{0});
    }

    // Scrolled up by more than the near-bottom distance: a new message is neither reported nor
    // followed, and the scroll-to-bottom button shows.
    void scrolledUpLeavesNewMessagesUnread() {
        ListRig rig;
        rig.openChat(10, conversation(1, 10));
        rig.clock.frame();
        rig.clock.advance(100);
        rig.geometry.scrollOffset = 121;
        rig.controller->onScroll();
        QVERIFY(rig.controller->showFab());
        rig.geometry.moves.clear();
        rig.window->setMessages(conversation(1, 11));
        rig.clock.frame();
        rig.clock.advance(100);
        QVERIFY(rig.sync.marked.isEmpty());
        QVERIFY(rig.geometry.moves.isEmpty());
    }

    // Own and pending messages are never reported, nor a number lower than one reported.
    void ownPendingAndLowerNeverReported() {
        ListRig rig;
        Message pending = from(kBob, -5);  // a pending message is never someone else's, but even so
        rig.openChat(1, {from(kBob, 1), from(kMe, 2), pending});
        rig.clock.frame();
        rig.clock.advance(100);
        rig.geometry.onScreen = {1, 2, -5};
        rig.controller->onScroll();
        QVERIFY(rig.sync.marked.isEmpty());
        rig.window->setMessages({from(kBob, 1), from(kMe, 2), from(kBob, 3), from(kBob, 4)});
        QCOMPARE(rig.sync.marked, QList<qint64>{4});
        rig.geometry.onScreen = {3};
        rig.controller->onScroll();
        QCOMPARE(rig.sync.marked, QList<qint64>{4});
        QCOMPARE(rig.controller->lastMarkedReadSeq(), 4);
    }

    // Delegates can name rows the model no longer holds while the list catches up with a
    // change (a removed row names none): they are passed over, and what is on screen still counts.
    void rowsTheModelDoesNotHoldArePassedOver() {
        ListRig rig;
        rig.geometry.onScreen = {3};
        rig.geometry.built = {2, 3};
        rig.geometry.staleRows = {-1, 3, 50};
        rig.openChat(1, {from(kBob, 1), from(kBob, 2), from(kBob, 3)});
        rig.clock.frame();
        rig.clock.frame();
        QCOMPARE(rig.sync.marked, QList<qint64>{3});
        rig.controller->onScroll();
        QCOMPARE(rig.controller->stickyDate(), from(kBob, 3).createdAt.toLocal());
    }

    // An album on screen reports its newest message, not only the one its bubble is keyed by.
    void everyMessageOfAnAlbumCounts() {
        ListRig rig;
        const QString g = QStringLiteral("g");
        const QList<Message> album{
            sampleMessage(1, kBob, sampleDay(), MessageKind::text),
            sampleMessage(2, kBob, sampleDay(0, 12, 1), MessageKind::photo, g),
            sampleMessage(3, kBob, sampleDay(0, 12, 1, 1), MessageKind::photo, g),
            sampleMessage(4, kBob, sampleDay(0, 12, 1, 2), MessageKind::video, g)};
        rig.geometry.onScreen = {2};  // the album's item
        rig.geometry.built = {2};
        rig.openChat(1, album);
        QCOMPARE(rig.controller->unreadDividerSeq(), 2);
        rig.clock.frame();  // found at once
        rig.clock.frame();
        QCOMPARE(rig.sync.marked, QList<qint64>{4});
    }

    // Paging: a full window grows without the server; one that is not full asks it, and after a
    // short page never again.
    void paging() {
        ListRig rig(100);
        rig.openChat(100, conversation(1, 100));
        rig.clock.frame();
        rig.geometry.scrollOffset = 1500;  // 500 from the oldest end
        rig.controller->onScroll();
        QCOMPARE(rig.controller->windowLimit(), 200);
        QCOMPARE(rig.model.windowLimit(), 200);
        QCOMPARE(rig.sync.olderAsked, 0);

        ListRig shortWindow(100);
        shortWindow.openChat(40, conversation(1, 40));
        shortWindow.clock.frame();
        shortWindow.sync.fullPage = false;
        shortWindow.geometry.scrollOffset = 1500;
        shortWindow.controller->onScroll();
        QCOMPARE(shortWindow.sync.olderAsked, 1);
        QVERIFY(shortWindow.controller->noMoreOlder());
        QVERIFY(!shortWindow.controller->loadingOlder());
        shortWindow.controller->onScroll();
        QCOMPARE(shortWindow.sync.olderAsked, 1);
    }

    // A window that holds all the store has and whose content does not reach far above the view
    // (one's own message stored before the chat's history came) asks the server for older
    // messages without a scroll, and stops once the server has none; one that reaches far
    // enough, or a full window, waits for the scroll.
    void aShortWindowPagesInHistoryWithoutAScroll_data() {
        QTest::addColumn<int>("limit");
        QTest::addColumn<double>("extent");
        QTest::addColumn<int>("asked");
        QTest::newRow("shorter than the view") << 100 << 0.0 << 1;
        QTest::newRow("just above the view") << 100 << 300.0 << 1;
        QTest::newRow("far above the view") << 100 << 2000.0 << 0;
        QTest::newRow("a full window") << 1 << 0.0 << 0;
    }
    void aShortWindowPagesInHistoryWithoutAScroll() {
        QFETCH(int, limit);
        QFETCH(double, extent);
        QFETCH(int, asked);
        ListRig rig(limit);
        rig.geometry.scrollExtent = extent;
        rig.sync.fullPage = false;
        rig.openChat(5, conversation(5, 5));
        rig.clock.frame();
        QCOMPARE(rig.sync.olderAsked, asked);
        QCOMPARE(rig.controller->noMoreOlder(), asked > 0);
        rig.window->setMessages(conversation(5, 5) << from(kBob, 6));
        rig.clock.frame();
        QCOMPARE(rig.sync.olderAsked, asked);
    }

    // A jump to a message: outside the window nothing; an unbuilt oldest message moves the list
    // to the oldest end; the flash is set either way and clears after its time.
    void scrollToSeq() {
        ListRig rig;
        rig.openChat(10, conversation(1, 10));
        rig.clock.frame();
        rig.clock.advance(100);
        rig.geometry.moves.clear();
        rig.controller->scrollToSeq(99);
        rig.clock.frame();
        QCOMPARE(rig.controller->highlightSeq(), 0);
        QVERIFY(rig.geometry.moves.isEmpty());

        rig.controller->scrollToSeq(5);  // not built, not the oldest: the list stays
        rig.clock.frame();
        QCOMPARE(rig.controller->highlightSeq(), 5);
        QVERIFY(rig.geometry.moves.isEmpty());

        rig.controller->scrollToSeq(1);
        rig.clock.frame();
        QCOMPARE(rig.geometry.moves, QList<double>{rig.geometry.scrollExtent});
        rig.geometry.built = {7};
        rig.controller->scrollToSeq(7);
        rig.clock.frame();
        QCOMPARE(rig.geometry.reveals.last(), qMakePair(rig.model.rowOfSeq(7), 0.3));
        rig.clock.advance(1599);
        QCOMPARE(rig.controller->highlightSeq(), 7);
        rig.clock.advance(1);
        QCOMPARE(rig.controller->highlightSeq(), 0);
    }

    // The sticky date follows the oldest bubble on screen and hides after a pause.
    void stickyDate() {
        ListRig rig;
        QList<Message> messages{sampleMessage(1, kBob, sampleDay(-1, 20)),
                                sampleMessage(2, kBob, sampleDay(0, 9))};
        rig.openChat(2, messages);
        rig.clock.frame();
        rig.geometry.onScreen = {1, 2};
        rig.geometry.scrollOffset = 10;
        rig.controller->onScroll();
        QCOMPARE(rig.controller->stickyDate(), sampleDay(-1, 20));
        QVERIFY(rig.controller->stickyVisible());
        rig.clock.advance(799);
        QVERIFY(rig.controller->stickyVisible());
        rig.clock.advance(1);
        QVERIFY(!rig.controller->stickyVisible());
    }
};

QTEST_GUILESS_MAIN(TestMessageListController)
#include "test_message_list_controller.moc"
