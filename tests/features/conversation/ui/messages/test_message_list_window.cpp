// The message list's bounded window over a long stored history, with the fake ports and a real
// in-memory store: paging far keeps the rows few, the dropped rows come back from the store when
// paged to again, and read marking, the sticky date, the search and reply jumps and a message
// arriving while the newest rows are dropped all keep working.
#include "await_task.h"
#include "fake_list_ports.h"
#include "features/chats/data/local/in_memory_store.h"
#include "features/chats/data/local/store_watches.h"
#include "features/chats/providers/message_list_model.h"
#include "features/conversation/ui/messages/message_list_controller.h"
#include "message_samples.h"

#include <QTest>

using namespace veltro;
using namespace veltro::test;

namespace {

const QString kMe = QStringLiteral("me");
const QString kBob = QStringLiteral("bob");
constexpr int kCap = 300;
constexpr int kPage = 100;

// Ten messages an hour, so a day changes every 240 messages.
Message stored(qint64 seq, const QString& sender = kBob) {
    return sampleMessage(seq, sender, sampleDay(0, 0).addSecs(seq * 360));
}

MessageListSettings cappedSettings() {
    MessageListSettings settings;
    settings.windowCap = kCap;
    settings.pageSize = kPage;
    return settings;
}

// A chat of `count` stored messages, all read, shown newest first through windows read from
// the store the way the providers read them.
struct HistoryRig {
    explicit HistoryRig(qint64 count) {
        QList<Message> messages;
        for (qint64 seq = 1; seq <= count; ++seq) messages << stored(seq, seq % 3 ? kBob : kMe);
        awaitTask(store.upsertMessages(messages));
        model.setChatId(QStringLiteral("c1"));
        model.setCurrentUserId(kMe);
        Chat chat;
        chat.id = QStringLiteral("c1");
        chat.type = QStringLiteral("group");
        chat.lastReadSeq = count;
        model.setChatData(chat);
        sync.fullPage = false;  // the server has nothing older than the store
        controller = std::make_unique<MessageListController>(&model, &geometry, &clock, &sync,
                                                             cappedSettings());
        model.setWindowSource([this](const QString& chatId, int limit, qint64 ceiling) {
            ++windowsRead;
            auto window = std::make_shared<MessageListModel>(chatId, limit, ceiling);
            window->follow(store.watchMessageRows(chatId, limit, ceiling));
            return window;
        });
        settle();
        clock.advance(1000);  // the first positioning is over
        geometry.moves.clear();
    }

    // Lets the store's answers and the frames waiting for them run.
    void settle() {
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents();
            clock.frame();
        }
    }
    qint64 oldestShown() const { return model.messages().first().seq; }
    qint64 newestShown() const { return model.messages().last().seq; }
    // The window is one unbroken run of the stored seqs.
    bool unbroken() const {
        const QList<Message>& messages = model.messages();
        for (qsizetype i = 1; i < messages.size(); ++i) {
            if (messages.at(i).seq != messages.at(i - 1).seq + 1) return false;
        }
        return true;
    }
    // Scrolls to the oldest end of the rows held (or the newest), a page at a time, until
    // `until` holds.
    template <class Done>
    void scrollOlderUntil(Done until) {
        scrollUntil(true, until);
    }
    template <class Done>
    void scrollNewerUntil(Done until) {
        scrollUntil(false, until);
    }
    template <class Done>
    void scrollUntil(bool older, Done until) {
        for (int pages = 0; !until() && pages < 100; ++pages) {
            geometry.scrollOffset = older ? geometry.scrollExtent : 0;
            controller->onScroll();
            settle();
            maxShown = std::max(maxShown, model.messageCount());
            if (!unbroken()) broken = true;
        }
    }
    void scrollToTheOldest() {
        scrollOlderUntil([this] { return oldestShown() == 1; });
    }

    InMemoryStore store;
    MessageItemsModel model;
    FakeListGeometry geometry{model};
    FakeListClock clock;
    FakeListSync sync;
    std::unique_ptr<MessageListController> controller;
    int windowsRead = 0;
    int maxShown = 0;
    bool broken = false;
};

}  // namespace

class TestMessageListWindow : public QObject {
    Q_OBJECT

private slots:
    // Scrolling from the newest message to the oldest keeps at most the cap of rows, one
    // unbroken run; scrolling back pages the dropped newer rows in again from the store until
    // the newest message is shown and the window follows the newest end again.
    void pagingFarKeepsTheRowsBoundedAndBringsThemBack() {
        HistoryRig rig(2000);
        QCOMPARE(rig.newestShown(), 2000);
        rig.scrollToTheOldest();
        QCOMPARE(rig.oldestShown(), 1);
        QVERIFY2(rig.maxShown <= kCap, qPrintable(QString::number(rig.maxShown)));
        QVERIFY(!rig.broken);
        QVERIFY(rig.model.hasNewer());
        QVERIFY(rig.controller->showFab());
        QVERIFY(rig.sync.olderAsked <= 1);  // the store held it all

        rig.scrollNewerUntil([&] { return !rig.model.hasNewer(); });
        QCOMPARE(rig.newestShown(), 2000);
        QVERIFY(rig.maxShown <= kCap);
        QVERIFY(!rig.broken);
        rig.controller->onScroll();
        QVERIFY(!rig.controller->showFab());
        QVERIFY(rig.sync.marked.isEmpty());  // nothing unread was ever on screen
    }

    // Messages of someone else that arrive while the newest rows are dropped are not shown out
    // of order at the end of the rows, nor reported read, nor does the list jump; the
    // scroll-to-bottom button reads the newest rows and stands at the newest end, where what
    // is on screen is reported read.
    void incomingWhileTheNewestRowsAreDropped() {
        HistoryRig rig(1000);
        rig.scrollOlderUntil([&] { return rig.oldestShown() < 500; });
        QVERIFY(rig.model.hasNewer());
        const qint64 newestBefore = rig.newestShown();
        rig.geometry.moves.clear();

        awaitTask(rig.store.upsertMessages({stored(1001), stored(1002)}));
        rig.settle();
        QCOMPARE(rig.newestShown(), newestBefore);
        QCOMPARE(rig.model.rowOfSeq(1001), -1);
        QVERIFY(rig.geometry.moves.isEmpty());
        QVERIFY(rig.sync.marked.isEmpty());
        QVERIFY(rig.controller->showFab());

        rig.controller->animateToBottom();
        rig.settle();
        rig.clock.advance(100);
        QVERIFY(!rig.model.hasNewer());
        QCOMPARE(rig.newestShown(), 1002);
        QVERIFY(rig.model.messageCount() <= kCap);
        QVERIFY(!rig.geometry.moves.isEmpty());
        QCOMPARE(rig.geometry.moves.last(), 0.0);
        rig.geometry.onScreen = {1000, 1001, 1002};
        rig.geometry.scrollOffset = 0;
        rig.controller->onScroll();
        QCOMPARE(rig.sync.marked, QList<qint64>{1002});
        QVERIFY(!rig.controller->showFab());
    }

    // Read marking across dropped rows: messages stored while the list was far up come into
    // the window when it pages back towards the newest end, and only those on screen are
    // reported, never the newer ones paged in beside them.
    void readMarkingAfterTheRowsCameBack() {
        HistoryRig rig(1000);
        rig.scrollOlderUntil([&] { return rig.oldestShown() < 300; });
        awaitTask(rig.store.upsertMessages({stored(1001), stored(1002), stored(1003)}));
        rig.settle();
        rig.scrollNewerUntil([&] { return rig.model.rowOfSeq(1001) >= 0; });
        QVERIFY(rig.sync.marked.isEmpty());
        rig.geometry.onScreen = {999, 1000, 1001};
        rig.geometry.scrollOffset = 200;
        rig.controller->onScroll();
        QCOMPARE(rig.sync.marked, QList<qint64>{1001});
        QVERIFY(rig.model.messageCount() <= kCap);
    }

    // The sticky date names the oldest message on screen also after rows were dropped below
    // it (the rows it reads by were renumbered).
    void stickyDateAfterRowsWereDropped() {
        HistoryRig rig(2000);
        rig.scrollOlderUntil([&] { return rig.oldestShown() < 700; });
        QVERIFY(rig.model.hasNewer());
        const qint64 top = rig.oldestShown() + 5;
        rig.geometry.onScreen = {top, top + 1, top + 2};
        rig.geometry.scrollOffset = rig.geometry.scrollExtent;
        rig.controller->onScroll();
        QCOMPARE(rig.controller->stickyDate(), stored(top).createdAt.toLocal());
        QVERIFY(rig.model.messageCount() <= kCap);
    }

    // The in-chat search reaches a message far from the rows held in either direction by
    // moving the window to it, without reading every page between, and keeps the rows bounded.
    void searchJumpAcrossDroppedRows_data() {
        QTest::addColumn<bool>("fromTheOldest");
        QTest::addColumn<qint64>("seq");
        QTest::newRow("far older, from the newest end") << false << qint64(40);
        QTest::newRow("dropped newer, from the oldest end") << true << qint64(1900);
        QTest::newRow("the newest, from the oldest end") << true << qint64(2000);
    }
    void searchJumpAcrossDroppedRows() {
        QFETCH(bool, fromTheOldest);
        QFETCH(qint64, seq);
        HistoryRig rig(2000);
        if (fromTheOldest) rig.scrollToTheOldest();
        const int windowsBefore = rig.windowsRead;
        rig.geometry.built = {seq};
        rig.controller->revealSeq(seq);
        rig.settle();
        rig.settle();
        QVERIFY(rig.model.rowOfSeq(seq) >= 0);
        QCOMPARE(rig.controller->highlightSeq(), seq);
        QVERIFY(!rig.geometry.reveals.isEmpty());
        QCOMPARE(rig.geometry.reveals.last().first, rig.model.rowOfSeq(seq));
        QVERIFY(rig.model.messageCount() <= kCap);
        QVERIFY(rig.unbroken());
        QVERIFY2(rig.windowsRead - windowsBefore <= 3,
                 qPrintable(QString::number(rig.windowsRead)));
    }

    // A reply quote (or the pinned banner) naming a message outside the rows held brings it
    // in and flashes it.
    void replyJumpToADroppedMessage() {
        HistoryRig rig(2000);
        rig.scrollOlderUntil([&] { return rig.oldestShown() < 1000; });
        const qint64 dropped = rig.newestShown() + 50;  // dropped at the newest end
        rig.geometry.built = {dropped, 30};
        rig.controller->scrollToSeq(dropped);
        rig.settle();
        QVERIFY(rig.model.rowOfSeq(dropped) >= 0);
        QCOMPARE(rig.controller->highlightSeq(), dropped);
        QCOMPARE(rig.geometry.reveals.last().first, rig.model.rowOfSeq(dropped));

        rig.controller->scrollToSeq(30);  // never held since the chat opened
        rig.settle();
        QVERIFY(rig.model.rowOfSeq(30) >= 0);
        QCOMPARE(rig.controller->highlightSeq(), 30);
        QCOMPARE(rig.geometry.reveals.last().first, rig.model.rowOfSeq(30));
        QVERIFY(rig.model.messageCount() <= kCap);
    }
};

QTEST_GUILESS_MAIN(TestMessageListWindow)
#include "test_message_list_window.moc"
