// The call screen offscreen in the application's root over the demo account, wide and narrow,
// in both looks: the friend's incoming video call named as the chat names them, the running
// call with its controls, and the screen going the moment the call ends.
#include "chat_screens_fixture.h"
#include "core/theme/app_fonts.h"
#include "core/theme/theme_mode_provider.h"
#include "fake_call_parts.h"
#include "features/calls/calls_providers.h"
#include "friend_client.h"
#include "quick_helpers.h"
#include "root_screen_window.h"
#include "wait_connected.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace veltro;
using namespace veltro::test;
using namespace std::chrono_literals;

class TestCallScreenUi : public QObject {
    Q_OBJECT
    std::unique_ptr<ChatScreensFixture> fx;
    std::unique_ptr<RootScreenWindow> ui;
    FakeWebRtc rtc;
    FakePermissions permissions;

    QString textOf(const QString& key) {
        QQuickItem* item = findItem(ui->window(), key);
        return item ? item->property("text").toString() : QString();
    }
    bool gone(const QString& key) {
        return QTest::qWaitFor([&] {
            QQuickItem* item = findItem(ui->window(), key);
            return !item || !item->isVisible();
        }, 5000);
    }

private slots:
    void initTestCase() { loadAppFonts(); }
    void cleanup() {
        ui.reset();
        fx.reset();
    }

    void incomingRunningAndEnded_data() { addLayoutThemeRows(); }
    void incomingRunningAndEnded() {
        QFETCH(bool, wide);
        QFETCH(int, theme);
        const QSize size = wide ? QSize(1200, 800) : QSize(420, 800);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        fx = std::make_unique<ChatScreensFixture>();
        QVERIFY(fx->startDemo());
        CallsProviders& calls = CallsProviders::install(*fx->chats, {&rtc, &permissions},
                                                        CallSettings{30s, 1s, 60s});
        QVERIFY(calls.service());
        fx->chats->syncService();
        QVERIFY(waitConnected(fx->chats->wsClient()));
        FriendClient buddy(fx->server);
        QVERIFY(waitConnected(*buddy.ws));
        QString dialog;
        for (const QJsonValue& chat : awaitTask(fx->client->http().get("/chats")).toArray()) {
            if (chat.toObject().value("type") != "dialog") continue;
            for (const QJsonValue& member : chat.toObject().value("members").toArray())
                if (member.toObject().value("id").toString() == buddy.userId)
                    dialog = chat.toObject().value("id").toString();
        }
        QVERIFY(!dialog.isEmpty());
        auto known = fx->chats->chat(dialog);
        QTRY_VERIFY(known->value() && known->value()->has_value());
        const QString buddyName = (*known->value())->memberName(buddy.userId);
        QVERIFY(!buddyName.isEmpty());

        fx->screens->themeMode().set(ThemeMode(theme));
        ui = std::make_unique<RootScreenWindow>();
        ui->show([this](QQmlEngine& engine) { fx->install(engine); }, size);
        if (QTest::currentTestFailed()) return;
        QVERIFY(!findItem(ui->window(), "call_screen"));

        awaitTask(buddy.ws->callInvite("call-1", dialog, true));
        QVERIFY(ui->waitItem("call_accept"));
        QVERIFY(ui->waitItem("call_reject"));
        QVERIFY(!findItem(ui->window(), "call_hangup")->isVisible());
        QCOMPARE(textOf("call_peer_name"), buddyName);
        QCOMPARE(textOf("call_status"), QString("Входящий видеозвонок"));
        ui->shoot("call_incoming_" + tag);

        ui->click("call_accept");
        QTRY_COMPARE(textOf("call_status"), QString("Соединение…"));
        QVERIFY(gone("call_accept"));
        QTRY_VERIFY(buddy.waitForEvent("call_accepted").size() > 0);
        rtc.last().connect(platform::PeerConnectionState::Connected);
        QTRY_COMPARE(textOf("call_status"), QString("00:00"));
        for (const char* key : {"call_mic", "call_camera", "call_switch_camera", "call_hangup"})
            QVERIFY2(ui->waitItem(key), key);
        ui->shoot("call_active_" + tag);

        // The service stays ended for a while; the screen goes at once.
        ui->click("call_hangup");
        QVERIFY(gone("call_screen"));
        QCOMPARE(calls.service()->state().phase, CallPhase::Ended);
        QVERIFY(buddy.waitForEvent("call_ended").size() > 0);
    }
};

QTEST_MAIN(TestCallScreenUi)
#include "test_call_screen_ui.moc"
