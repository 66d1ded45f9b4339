// The screen side of the in-chat search against the stand-in server's demo seed, with the
// list's window and the fetch of a missing message faked: opening and closing, the hits as the
// panel shows them, the counter and the arrows, and the jumps (looked up in the window, else
// fetched first; a jump whose fetch ends after the screen went does nothing).
#include "chat_screens_fixture.h"
#include "features/chats/providers/chat_list_model.h"
#include "features/chats/providers/message_search_provider.h"
#include "features/conversation/ui/screen/chat_screen_state.h"
#include "features/conversation/ui/search/message_search_screen_state.h"

#include <QCoroSignal>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

using namespace veltro;

namespace {

// The fetch of a message missing from the window: it ends when the test says so.
struct PendingFetch : QObject {
    Q_OBJECT
public:
    QList<qint64> asked;
    bool fail = false;
    bool waits = false;
    void finish() { emit finished(); }
    QCoro::Task<bool> fetch(QString, qint64 seq) {
        asked.append(seq);
        if (waits) co_await qCoro(this, &PendingFetch::finished);
        if (fail) throw std::runtime_error("offline");
        co_return true;
    }
signals:
    void finished();
};

}  // namespace

class TestMessageSearchScreenState : public QObject {
    Q_OBJECT

    std::unique_ptr<test::ChatScreensFixture> fx;
    std::unique_ptr<ChatScreenState> screen;
    PendingFetch fetches;
    QSet<qint64> window;
    Chat dialog;

    std::unique_ptr<MessageSearchScreenState> searchOf(const QString& chatId) {
        MessageSearchJumpPorts ports;
        ports.inWindow = [this](qint64 seq) { return window.contains(seq); };
        ports.ensureStored = [this](QString chatId, qint64 seq) {
            return fetches.fetch(std::move(chatId), seq);
        };
        auto search = std::make_unique<MessageSearchScreenState>(fx->chats->messageSearch(chatId),
                                                                 std::move(ports));
        search->setScreen(screen.get());
        return search;
    }
    // Types the text and waits for the server's answer.
    void searchFor(MessageSearchScreenState& search, const QString& text) {
        search.setQuery(text);
        QVERIFY(search.loading());
        QTRY_VERIFY(!search.loading());
    }

private slots:
    void init() {
        fetches.asked.clear();
        fetches.fail = false;
        fetches.waits = false;
        window.clear();
        fx = std::make_unique<test::ChatScreensFixture>();
        fx->chatsSettings.messageSearchPause = std::chrono::milliseconds(20);
        QVERIFY(fx->startDemo());
        QTRY_COMPARE_WITH_TIMEOUT(fx->chats->chatsList()->count(), 5, 10000);
        for (const Chat& chat : fx->chats->chatsList()->items()) {
            if (chat.displayName(fx->chats->currentUserId()) == QStringLiteral("Друг Veltro"))
                dialog = chat;
        }
        QVERIFY(!dialog.id.isEmpty());
        screen = std::make_unique<ChatScreenState>(fx->services(), fx->chats.get());
        screen->setChatId(dialog.id);
        QTRY_VERIFY(screen->hasChat());
    }
    void cleanup() {
        screen.reset();
        fx.reset();
    }

    // Opening asks for the field's focus; a finished search shows the first hit active without
    // moving the list; closing empties the field and the chat's search and drops the composer's
    // focus; reopening starts empty.
    void openSearchAndClose() {
        auto search = searchOf(dialog.id);
        QSignalSpy focus(search.get(), &MessageSearchScreenState::focusFieldRequested);
        QSignalSpy cleared(search.get(), &MessageSearchScreenState::fieldClearRequested);
        QSignalSpy reveals(search.get(), &MessageSearchScreenState::revealRequested);
        QSignalSpy inputDismissed(screen.get(), &ChatScreenState::dismissInputRequested);

        search->open();
        QVERIFY(screen->searchOpen());
        QCOMPARE(focus.size(), 1);
        QCOMPARE(search->counter(), QStringLiteral("0 из 0"));

        searchFor(*search, QStringLiteral("  Привет "));
        const QVariantList hits = search->results();
        QCOMPARE(hits.size(), 2);
        // Newest first, as the server answers; the user's own hit is "Вы".
        QCOMPARE(hits[0].toMap().value("title").toString(), QStringLiteral("Вы"));
        QCOMPARE(hits[0].toMap().value("preview").toString(),
                 QStringLiteral("Привет! Всё работает?"));
        QCOMPARE(hits[1].toMap().value("title").toString(), QStringLiteral("Друг Veltro"));
        QVERIFY(!hits[1].toMap().value("time").toString().isEmpty());
        QCOMPARE(search->activeIndex(), 0);
        QCOMPARE(search->counter(), QStringLiteral("1 из 2"));
        QVERIFY(search->canStep());
        QVERIFY(reveals.isEmpty());

        search->close();
        QCOMPARE(cleared.size(), 1);
        QVERIFY(!screen->searchOpen());
        QCOMPARE(inputDismissed.size(), 1);
        QVERIFY(!search->hasQuery());
        QVERIFY(search->results().isEmpty());
        QCOMPARE(search->activeIndex(), -1);
        // The chat's search itself was reset, not only this view of it.
        QVERIFY(fx->chats->messageSearch(dialog.id)->state().query.isEmpty());

        search->open();
        QCOMPARE(search->query(), QString());
        QCOMPARE(search->counter(), QStringLiteral("0 из 0"));
    }

    // Clearing the text to blank empties the hits at once and drops the search on its way.
    void blankTextStopsTheSearch() {
        auto search = searchOf(dialog.id);
        search->setQuery(QStringLiteral("Привет"));
        QVERIFY(search->loading());
        search->setQuery(QStringLiteral("  "));
        QVERIFY(!search->loading());
        QVERIFY(!search->hasQuery());
        QTest::qWait(80);  // past the search's pause: nothing arrives
        QVERIFY(search->results().isEmpty());
    }

    // The arrows step within the hits and the list goes to each hit they answer; at either end
    // they stay on the last hit and go to it again.
    void arrowsStepWithinTheHits() {
        auto search = searchOf(dialog.id);
        QSignalSpy reveals(search.get(), &MessageSearchScreenState::revealRequested);
        searchFor(*search, QStringLiteral("Привет"));
        const qint64 newest = search->results()[0].toMap().value("seq").toLongLong();
        const qint64 older = search->results()[1].toMap().value("seq").toLongLong();
        window = {newest, older};

        search->next();
        QCOMPARE(search->activeIndex(), 1);
        QCOMPARE(search->counter(), QStringLiteral("2 из 2"));
        search->next();
        QCOMPARE(search->activeIndex(), 1);
        search->previous();
        search->previous();
        QCOMPARE(search->activeIndex(), 0);
        QList<qint64> went;
        for (const auto& reveal : reveals) went << reveal.at(0).toLongLong();
        QCOMPARE(went, (QList<qint64>{older, older, newest, newest}));
        QVERIFY(fetches.asked.isEmpty());  // all in the window
    }

    void singleHitCannotStep() {
        auto search = searchOf(dialog.id);
        searchFor(*search, QStringLiteral("мгновенно"));
        QCOMPARE(search->results().size(), 1);
        QCOMPARE(search->counter(), QStringLiteral("1 из 1"));
        QVERIFY(!search->canStep());
    }

    // A hit outside the window is fetched first and the list goes to it once the fetch ends,
    // failed or not; tapping the active hit goes to it again.
    void jumpFetchesAMissingHitFirst_data() {
        QTest::addColumn<bool>("fetchFails");
        QTest::newRow("stored") << false;
        QTest::newRow("fetch failed") << true;
    }
    void jumpFetchesAMissingHitFirst() {
        QFETCH(bool, fetchFails);
        auto search = searchOf(dialog.id);
        QSignalSpy reveals(search.get(), &MessageSearchScreenState::revealRequested);
        searchFor(*search, QStringLiteral("Привет"));
        const qint64 older = search->results()[1].toMap().value("seq").toLongLong();
        fetches.waits = true;
        fetches.fail = fetchFails;

        search->jumpTo(1);
        QCOMPARE(search->activeIndex(), 1);
        QCOMPARE(fetches.asked, QList<qint64>{older});
        QVERIFY(reveals.isEmpty());  // not before the fetch has ended
        fetches.finish();
        QTRY_COMPARE(reveals.size(), 1);
        QCOMPARE(reveals[0].at(0).toLongLong(), older);

        window = {older};
        search->jumpTo(1);
        QCOMPARE(reveals.size(), 2);
        QCOMPARE(fetches.asked.size(), 1);  // now in the window: no fetch
    }

    // The screen went while the fetch ran: nothing is moved when it ends.
    void jumpEndingAfterTheScreenWent() {
        auto search = searchOf(dialog.id);
        searchFor(*search, QStringLiteral("Привет"));
        fetches.waits = true;
        bool revealed = false;
        connect(search.get(), &MessageSearchScreenState::revealRequested, this,
                [&revealed] { revealed = true; });
        search->jumpTo(1);
        search.reset();
        fetches.finish();
        QTest::qWait(20);
        QVERIFY(!revealed);
    }

    // The search belongs to the chat for the life of the process: another view of the same
    // chat (the screen opened again) shows the same hits until the search is closed.
    void searchOutlivesTheScreenUntilClosed() {
        {
            auto first = searchOf(dialog.id);
            searchFor(*first, QStringLiteral("Привет"));
        }
        auto again = searchOf(dialog.id);
        QCOMPARE(again->results().size(), 2);
        QCOMPARE(again->query(), QStringLiteral("Привет"));
        again->close();
        QVERIFY(searchOf(dialog.id)->results().isEmpty());
    }
};

QTEST_MAIN(TestMessageSearchScreenState)
#include "test_message_search_screen_state.moc"
