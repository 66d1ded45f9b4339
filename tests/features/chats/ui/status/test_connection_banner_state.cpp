// When the "Подключение…" bar shows: after the grace period of a missing connection only, hidden
// at once when connected or back in the foreground, and never from a destroyed banner.
#include "features/chats/ui/status/connection_banner_state.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using namespace veltro;
using namespace std::chrono_literals;

namespace {
constexpr auto kGrace = 40ms;
}

class TestConnectionBannerState : public QObject {
    Q_OBJECT
private slots:
    void shortDropNeverShows() {
        ConnectionBannerState banner(kGrace);
        QSignalSpy shown(&banner, &ConnectionBannerState::shownChanged);
        banner.observe(WsState::connected);
        banner.observe(WsState::disconnected);
        QVERIFY(banner.graceRunning());
        banner.observe(WsState::connecting);
        banner.observe(WsState::connected);
        QVERIFY(!banner.graceRunning());
        QTest::qWait(int(kGrace.count()) * 3);
        QVERIFY(!banner.shown());
        QCOMPARE(shown.count(), 0);
    }

    void notConnected_data() {
        QTest::addColumn<std::optional<WsState>>("state");
        QTest::newRow("nothing heard yet") << std::optional<WsState>();
        QTest::newRow("disconnected") << std::optional(WsState::disconnected);
        QTest::newRow("connecting") << std::optional(WsState::connecting);
        QTest::newRow("authenticating") << std::optional(WsState::authenticating);
    }
    // Missing for longer than the grace period: shown, and hidden the moment it is connected.
    void notConnected() {
        QFETCH(std::optional<WsState>, state);
        ConnectionBannerState banner(kGrace);
        banner.observe(state);
        QVERIFY(!banner.shown());
        QTRY_VERIFY(banner.shown());
        banner.observe(WsState::connected);
        QVERIFY(!banner.shown());
    }

    // Going through the states of a reconnection keeps the first grace period, not a new one
    // per state.
    void reconnectingStatesKeepOneGracePeriod() {
        ConnectionBannerState banner(200ms);
        banner.observe(WsState::disconnected);
        QTest::qWait(120);
        banner.observe(WsState::connecting);
        banner.observe(WsState::authenticating);
        QTRY_VERIFY_WITH_TIMEOUT(banner.shown(), 150);
    }

    void foregroundHidesAndRearms() {
        ConnectionBannerState banner(kGrace);
        banner.observe(WsState::disconnected);
        QTRY_VERIFY(banner.shown());
        banner.appResumed();
        QVERIFY(!banner.shown());
        QVERIFY(banner.graceRunning());  // still missing: a new grace period
        QTRY_VERIFY(banner.shown());
    }

    void foregroundWhileConnectedStaysHidden() {
        ConnectionBannerState banner(kGrace);
        banner.observe(WsState::connected);
        banner.appResumed();
        QVERIFY(!banner.graceRunning());
        // The client reconnects on resume and is up within the grace period.
        banner.observe(WsState::connecting);
        banner.observe(WsState::connected);
        QTest::qWait(int(kGrace.count()) * 3);
        QVERIFY(!banner.shown());
    }

    void foregroundCancelsARunningGracePeriod() {
        ConnectionBannerState banner(100ms);
        banner.observe(WsState::disconnected);
        QTest::qWait(70);
        banner.appResumed();
        // Counted anew from the return: not shown 100 ms after the drop.
        QTest::qWait(50);
        QVERIFY(!banner.shown());
        QTRY_VERIFY(banner.shown());
    }

    // The grace period ends while connected again: nothing shows.
    void graceEndingWhileConnectedShowsNothing() {
        ConnectionBannerState banner(kGrace);
        banner.observe(WsState::disconnected);
        banner.observe(WsState::connected);
        QTest::qWait(int(kGrace.count()) * 3);
        QVERIFY(!banner.shown());
    }

    void destroyedBannersTimerNeverFires() {
        auto* banner = new ConnectionBannerState(kGrace);
        int changes = 0;
        connect(banner, &ConnectionBannerState::shownChanged, this, [&changes] { ++changes; });
        banner->observe(WsState::disconnected);
        QVERIFY(banner->graceRunning());
        delete banner;
        QTest::qWait(int(kGrace.count()) * 3);
        QCOMPARE(changes, 0);
    }

    // Two banners on the same connection run independently.
    void eachBannerKeepsItsOwnTimer() {
        ConnectionBannerState list(kGrace);
        ConnectionBannerState chat(kGrace);
        list.observe(WsState::disconnected);
        chat.observe(WsState::disconnected);
        QTRY_VERIFY(list.shown() && chat.shown());
        list.appResumed();
        QVERIFY(!list.shown());
        QVERIFY(chat.shown());
    }
};

QTEST_GUILESS_MAIN(TestConnectionBannerState)
#include "test_connection_banner_state.moc"
