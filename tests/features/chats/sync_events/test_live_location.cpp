// Live-location shares: permission, the first message, ticks, the stop by timer or by the user,
// overlapping starts and disposal, with a simulated position source.
#include "sync_harness.h"

#include "fake_geolocation.h"
#include "features/chats/data/live_location_service.h"

#include <QTest>

using namespace veltro;
using namespace veltro::test;
using platform::LocationPermission;

namespace {

// Drives the live-location service over a sync harness and a fake position source, and judges it
// largely by the frames the peer receives: send_message for the start of a share, update_location
// for ticks and the stop. Tests pick the tick to suit what they measure: 30 or 40 ms to see ticks,
// an hour to keep them out of the count. Except where the socket must be down, startConnected
// comes before the service is used.
struct LiveFixture {
    SyncHarness h;
    FakeGeolocation geo;
    std::unique_ptr<LiveLocationService> live;

    explicit LiveFixture(std::chrono::milliseconds tick = std::chrono::milliseconds(40)) {
        h.putChat(serverChat("c", "dialog", 1, {"me", "peer"}));
        live = std::make_unique<LiveLocationService>(h.sync, &geo, LiveLocationSettings{tick});
    }
    int sends() const { return static_cast<int>(h.peer.framesOfType("send_message").size()); }
    QList<QJsonObject> updates() const {
        QList<QJsonObject> payloads;
        for (const QJsonObject& f : h.peer.framesOfType("update_location"))
            payloads << f["payload"].toObject();
        return payloads;
    }
};

}  // namespace

class TestLiveLocation : public QObject {
    Q_OBJECT
private slots:
    void permission_data() {
        QTest::addColumn<int>("stateValue");  // LocationPermission
        QTest::addColumn<int>("afterValue");
        QTest::addColumn<bool>("started");
        QTest::newRow("granted") << int(LocationPermission::WhileInUse)
                                 << int(LocationPermission::WhileInUse) << true;
        QTest::newRow("denied, granted on request")
            << int(LocationPermission::Denied) << int(LocationPermission::Always) << true;
        QTest::newRow("denied again")
            << int(LocationPermission::Denied) << int(LocationPermission::Denied) << false;
        QTest::newRow("denied for ever: not asked")
            << int(LocationPermission::DeniedForever) << int(LocationPermission::Always) << false;
        // An unknown state does not block the start: the row expects success even though a request
        // would end in Denied.
        QTest::newRow("unknown lets it ask for a position")
            << int(LocationPermission::Unknown) << int(LocationPermission::Denied) << true;
    }
    void permission() {
        QFETCH(int, stateValue);
        QFETCH(int, afterValue);
        const auto state = static_cast<LocationPermission>(stateValue);
        const auto afterRequest = static_cast<LocationPermission>(afterValue);
        QFETCH(bool, started);
        LiveFixture f(std::chrono::hours(1));
        QVERIFY(f.h.startConnected());
        f.geo.permission = state;
        f.geo.permissionAfterRequest = afterRequest;
        QCOMPARE(awaitTask(f.live->start("c", std::chrono::minutes(15))), started);
        QCOMPARE(f.sends(), started ? 1 : 0);
        QCOMPARE(f.live->isSharing("c"), started);
        // A refused start must end before the position source is asked for anything.
        if (!started) QCOMPARE(f.geo.positionRequests, 0);
        if (state == LocationPermission::DeniedForever)
            QCOMPARE(f.geo.permission, state);  // never asked
    }

    void ticksThenStopsWhenTimeIsUp() {
        LiveFixture f;
        QVERIFY(f.h.startConnected());
        QVERIFY(awaitTask(f.live->start("c", std::chrono::milliseconds(300))));
        const QJsonObject content = f.h.peer.framesOfType("send_message")
                                        .first()["payload"]
                                        .toObject()["content"]
                                        .toObject();
        QCOMPARE(content["livePeriodMs"].toInteger(), qint64(300));
        QCOMPARE(content["lat"].toDouble(), 55.7558);
        // Read after the single message has gone out, nextSeq is the number that message carries
        // and that its updates must repeat.
        const qint64 seq = f.h.nextSeq;

        f.geo.position = platform::GeoPosition{10.5, 20.5, 1};
        QTRY_VERIFY_WITH_TIMEOUT(!f.updates().isEmpty(), 3000);
        // The whole object is compared, so an ordinary tick must not carry a stop key.
        QCOMPARE(f.updates().first(),
                 (QJsonObject{{"chatId", "c"}, {"seq", seq}, {"lat", 10.5}, {"lon", 20.5}}));
        QCOMPARE(f.h.message("c", seq)->location->lat, 10.5);

        // The stop timer ends the share with the last position.
        auto stopped = [&] {
            // last() needs a non-empty list, so emptiness is tested first.
            return !f.updates().isEmpty() && f.updates().last()["stop"].toBool();
        };
        QTRY_VERIFY_WITH_TIMEOUT(stopped(), 5000);
        QVERIFY(!f.live->isSharing("c"));
        const QJsonObject last = f.updates().last();
        QVERIFY2(last["stop"].toBool(), qPrintable(QJsonDocument(last).toJson()));
        QCOMPARE(last["lat"].toDouble(), 10.5);
        const int count = f.updates().size();
        // 150 ms spans three ticks of 40 ms, so a timer left running would add an update.
        QTest::qWait(150);  // no ticks after the stop
        QCOMPARE(f.updates().size(), count);
        QVERIFY(!f.h.message("c", seq)->location->live);
    }

    void secondStartKeepsTheShare() {
        LiveFixture f(std::chrono::hours(1));
        QVERIFY(f.h.startConnected());
        QVERIFY(awaitTask(f.live->start("c", std::chrono::minutes(15))));
        // The second start reports success but sends nothing, since the chat already has a share.
        QVERIFY(awaitTask(f.live->start("c", std::chrono::minutes(60))));
        QCOMPARE(f.sends(), 1);
        QCOMPARE(f.live->shareCount(), 1);
    }

    void overlappingStartsSendOneMessage() {
        LiveFixture f(std::chrono::milliseconds(30));
        QVERIFY(f.h.startConnected());
        // Both tasks are created before either is awaited, and QCoro tasks run at once up to their
        // first suspension, so the second start can meet the first one still under way.
        auto first = f.live->start("c", std::chrono::minutes(15));
        auto second = f.live->start("c", std::chrono::minutes(15));
        QVERIFY(awaitTask(std::move(first)));
        QVERIFY(awaitTask(std::move(second)));
        QCOMPARE(f.sends(), 1);
        awaitTask(f.live->stop("c"));
        const int count = f.updates().size();
        // 120 ms leaves room for about four ticks of 30 ms, enough to reveal a second share that
        // stop did not end.
        QTest::qWait(120);
        QCOMPARE(f.updates().size(), count);  // no share left ticking
    }

    void userStopThenTimerDoesNothing() {
        LiveFixture f(std::chrono::hours(1));
        QVERIFY(f.h.startConnected());
        QVERIFY(awaitTask(f.live->start("c", std::chrono::milliseconds(100))));
        awaitTask(f.live->stop("c"));
        QTRY_VERIFY_WITH_TIMEOUT(!f.updates().isEmpty(), 3000);
        QVERIFY(f.updates().first()["stop"].toBool());
        // Goes past the 100 ms the share was given, so a timer still armed would send a second
        // stop. The hourly tick keeps ordinary updates out of the count.
        QTest::qWait(200);
        QCOMPARE(f.updates().size(), 1);
        awaitTask(f.live->stop("c"));  // no share, no seq: nothing
        QTest::qWait(30);
        QCOMPARE(f.updates().size(), 1);
    }

    void stopWithSeqEndsAnEarlierShare() {
        LiveFixture f;
        QVERIFY(f.h.startConnected());
        // No share was started here, so the stop frame is built from the seq and the position
        // passed in.
        awaitTask(f.live->stop("c", 42, 1.25, 2.5));
        QTRY_VERIFY_WITH_TIMEOUT(!f.updates().isEmpty(), 3000);
        QCOMPARE(f.updates(),
                 (QList<QJsonObject>{
                     {{"chatId", "c"}, {"seq", 42}, {"lat", 1.25}, {"lon", 2.5}, {"stop", true}}}));
    }

    void disposeSendsNothing() {
        LiveFixture f;
        QVERIFY(f.h.startConnected());
        QVERIFY(awaitTask(f.live->start("c", std::chrono::milliseconds(200))));
        f.live->dispose();
        // Outlasts both the 40 ms tick and the 200 ms end of the share, so a timer that survived
        // dispose would show up as an update.
        QTest::qWait(300);
        QVERIFY(f.updates().isEmpty());
        QVERIFY(!f.live->isSharing("c"));
        // Disposal is final: a later start returns false.
        QVERIFY(!awaitTask(f.live->start("c", std::chrono::minutes(1))));
    }

    void notConnectedOrNoPosition() {
        LiveFixture f;
        QVERIFY(!awaitTask(f.live->start("c", std::chrono::minutes(15))));  // the socket is down
        QVERIFY(!f.live->isSharing("c"));
        int failed = 0;
        // The bool adds 1 for each failed message: the start that found no connection leaves its
        // message in the chat marked as failed.
        for (const Message& m : awaitTask(f.h.store.getMessages("c")))
            failed += m.status == MessageStatus::failed;
        QCOMPARE(failed, 1);

        f.geo.position.reset();
        // A missing position is reported by an exception, while a missing connection or permission
        // only makes start return false.
        QVERIFY_THROWS_EXCEPTION(platform::GeolocationError,
                                 awaitTask(f.live->start("c", std::chrono::minutes(15))));
        QVERIFY(!f.live->isSharing("c"));
    }

    void failedTickIsIgnored() {
        LiveFixture f;
        QVERIFY(f.h.startConnected());
        QVERIFY(awaitTask(f.live->start("c", std::chrono::minutes(15))));
        f.geo.position.reset();
        // Two more requests show that ticking goes on after a failure, since the second can come
        // only if the first did not end the share.
        const int asked = f.geo.positionRequests;
        QTRY_VERIFY_WITH_TIMEOUT(f.geo.positionRequests >= asked + 2, 2000);
        QVERIFY(f.updates().isEmpty());
        f.geo.position = platform::GeoPosition{1, 2, 3};
        QTRY_VERIFY_WITH_TIMEOUT(!f.updates().isEmpty(), 3000);
        QVERIFY(f.live->isSharing("c"));
    }
};

QTEST_GUILESS_MAIN(TestLiveLocation)
#include "test_live_location.moc"
