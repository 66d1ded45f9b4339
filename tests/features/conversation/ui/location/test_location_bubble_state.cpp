// The location bubble's live looks over a clock the test moves: running with the time left and
// the stop button on one's own share, ended at the expiry by the ticker's next beat, the
// ticker only while a share runs on screen, and a live flag without an end counting as ended.
#include "features/chats/data/message.h"
#include "features/conversation/ui/location/location_bubble_state.h"

#include <QSignalSpy>
#include <QTest>

using namespace veltro;

namespace {
const DateTime kStart = *DateTime::fromMillis(qint64(1'800'000'000'000));

MessageRecord locationMessage(bool live, std::optional<qint64> endsInMs) {
    Message message;
    message.chatId = QStringLiteral("c1");
    message.seq = 7;
    message.senderId = QStringLiteral("me");
    message.kind = MessageKind::location;
    LocationData location;
    location.lat = 55.75;
    location.lon = 37.6;
    location.live = live;
    if (endsInMs) location.expiresAt = DateTime::fromMillis(kStart.millis() + *endsInMs);
    message.location = location;
    return MessageRecord(message);
}

struct Clock {
    qint64 offsetMs = 0;
    LocationBubbleSettings settings() {
        return {std::chrono::milliseconds(20),
                [this] { return *DateTime::fromMillis(kStart.millis() + offsetMs); }};
    }
};
}  // namespace

class TestLocationBubbleState : public QObject {
    Q_OBJECT
private slots:
    void looks_data() {
        QTest::addColumn<bool>("live");
        QTest::addColumn<qint64>("endsInMs");  // -1: no end
        QTest::addColumn<bool>("mine");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("stop");
        QTest::newRow("own running share")
            << true << qint64(30'000) << true << "В эфире · <1 мин" << true << true;
        QTest::newRow("someone else's running share")
            << true << qint64(74 * 60'000) << false << "В эфире · 1 ч 14 мин" << true << false;
        QTest::newRow("expired, live flag still set")
            << true << qint64(-5'000) << true << "Трансляция окончена" << false << false;
        QTest::newRow("live without an end counts as ended")
            << true << qint64(-1) << true << "Трансляция окончена" << false << false;
        QTest::newRow("a plain location has no badge")
            << false << qint64(-1) << true << "" << false << false;
    }
    void looks() {
        QFETCH(bool, live);
        QFETCH(qint64, endsInMs);
        QFETCH(bool, mine);
        QFETCH(QString, badge);
        QFETCH(bool, active);
        QFETCH(bool, stop);
        Clock clock;
        LocationBubbleState state(nullptr, nullptr, clock.settings());
        state.setIsMine(mine);
        state.setMessage(
            locationMessage(live, endsInMs == -1 ? std::nullopt : std::optional(endsInMs)));
        QCOMPARE(state.badgeText(), badge);
        QCOMPARE(state.liveActive(), active);
        QCOMPARE(state.showStop(), stop);
        QCOMPARE(state.ticking(), active);
        QVERIFY(state.tiles().isEmpty());  // no tile server
    }

    void tickerEndsTheShareAtItsExpiry() {
        Clock clock;
        LocationBubbleState state(nullptr, nullptr, clock.settings());
        state.setIsMine(true);
        state.setMessage(locationMessage(true, 90'000));
        QCOMPARE(state.badgeText(), QStringLiteral("В эфире · 1 мин"));
        QVERIFY(state.ticking());

        clock.offsetMs = 60'000;
        QTRY_COMPARE(state.badgeText(), QStringLiteral("В эфире · <1 мин"));
        // The next beat finds the share over and lets the ticker go.
        clock.offsetMs = 91'000;
        QTRY_VERIFY(!state.ticking());
        QCOMPARE(state.badgeText(), QStringLiteral("Трансляция окончена"));
        QVERIFY(!state.showStop());
    }

    void tickerRunsOnlyOnScreen() {
        Clock clock;
        LocationBubbleState state(nullptr, nullptr, clock.settings());
        state.setMessage(locationMessage(true, 600'000));
        QVERIFY(state.ticking());
        QSignalSpy changes(&state, &LocationBubbleState::valuesChanged);
        state.setOnScreen(false);
        QVERIFY(!state.ticking());
        changes.clear();
        QTest::qWait(80);
        QCOMPARE(changes.count(), 0);
        state.setOnScreen(true);
        QVERIFY(state.ticking());
        QVERIFY(changes.count() >= 1);  // the badge is brought up to date at once
        // A stop clears the live flag: the ticker goes with it.
        state.setMessage(locationMessage(false, std::nullopt));
        QVERIFY(!state.ticking());
    }
};

QTEST_GUILESS_MAIN(TestLocationBubbleState)
#include "test_location_bubble_state.moc"
