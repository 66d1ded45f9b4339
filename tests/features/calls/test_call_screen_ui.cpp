// The call screen offscreen in the application's root over the demo account, wide and narrow,
// in both looks: the friend's incoming video call named as the chat names them, the running
// call with both videos and its controls, the screen going the moment the call ends, the
// calling screen coming at once while the devices are looked for again, and the feedback when
// the microphone or camera is refused or missing.
#include "chat_screens_fixture.h"
#include "core/responsive/responsive.h"
#include "core/router/app_router.h"
#include "core/theme/app_fonts.h"
#include "core/theme/theme_mode_provider.h"
#include "fake_call_parts.h"
#include "features/calls/calls_providers.h"
#include "features/chats/providers/chat_list_model.h"
#include "features/chats/ui/shell/chat_opening.h"
#include "features/media/video/video_view.h"
#include "friend_client.h"
#include "permissions_plugin.h"
#include "quick_helpers.h"
#include "root_screen_window.h"
#include "wait_connected.h"

#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QThreadPool>

using namespace veltro;
using namespace veltro::test;
using namespace std::chrono_literals;

namespace {

// A picture as a camera's test source gives: colour bars, or a ball on a gradient.
QImage testCard(QSize size, bool bars) {
    QImage frame(size, QImage::Format_RGB32);
    QPainter painter(&frame);
    if (bars) {
        const QColor colours[] = {Qt::white,   Qt::yellow, Qt::cyan, Qt::green,
                                  Qt::magenta, Qt::red,    Qt::blue};
        const int n = int(std::size(colours));
        for (int i = 0; i < n; ++i)
            painter.fillRect(QRect(i * size.width() / n, 0, size.width() / n + 1, size.height()),
                             colours[i]);
    } else {
        QLinearGradient gradient(0, 0, 0, size.height());
        gradient.setColorAt(0, QColor("#35506b"));
        gradient.setColorAt(1, QColor("#12202e"));
        painter.fillRect(frame.rect(), gradient);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor("#f0c24a"));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(size.width() * 0.35, size.height() * 0.5), size.height() * 0.2,
                            size.height() * 0.2);
    }
    return frame;
}

// The devices as the device plug-in finds them: every look after the first is held until the test
// lets it go, and a look on the window's thread is noted.
struct HeldDeviceLooks {
    std::atomic<bool> camera = true;
    std::atomic<bool> microphone = true;
    std::atomic<int> classesLooked = 0;
    std::atomic<bool> holding = false;
    std::atomic<bool> onWindowThread = false;
    QSemaphore released;
    QThread* windowThread = QThread::currentThread();

    plugins::DevicePermissions::DeviceProbe probe() {
        return [this](const QString& deviceClass) {
            if (QThread::currentThread() == windowThread) onWindowThread = true;
            const bool present =
                deviceClass == QLatin1String("Video/Source") ? camera.load() : microphone.load();
            if (++classesLooked > 2) {
                holding = true;
                released.tryAcquire(1, 10000);
                holding = false;
            }
            return present;
        };
    }
    // The plug-in's workers may still be looking: they end before the looks go.
    ~HeldDeviceLooks() {
        released.release(1000);
        QThreadPool::globalInstance()->waitForDone();
    }
};

}  // namespace

class TestCallScreenUi : public QObject {
    Q_OBJECT
    std::unique_ptr<ChatScreensFixture> fx;
    std::unique_ptr<RootScreenWindow> ui;
    FakeWebRtc rtc;
    FakePermissions permissions;
    CallsProviders* calls = nullptr;

    QString textOf(const QString& key) {
        QQuickItem* item = findItem(ui->window(), key);
        return item ? item->property("text").toString() : QString();
    }
    bool shows(const QString& key) {
        QQuickItem* item = findItem(ui->window(), key);
        return item && item->isVisible();
    }
    bool gone(const QString& key) {
        return QTest::qWaitFor([&] { return !shows(key); }, 5000);
    }
    QString dialogWith(const QString& userId) {
        for (const QJsonValue& chat : awaitTask(fx->client->http().get("/chats")).toArray()) {
            if (chat.toObject().value("type") != "dialog") continue;
            for (const QJsonValue& member : chat.toObject().value("members").toArray())
                if (member.toObject().value("id").toString() == userId)
                    return chat.toObject().value("id").toString();
        }
        return {};
    }
    // The signed-in demo with its call service in the root window, in the row's size and look.
    void showRoot(platform::Permissions* devices = nullptr) {
        QFETCH(bool, wide);
        QFETCH(int, theme);
        fx = std::make_unique<ChatScreensFixture>();
        QVERIFY(fx->startDemo());
        calls = &CallsProviders::install(*fx->chats, {&rtc, devices ? devices : &permissions},
                                         CallSettings{30s, 1s, 60s});
        QVERIFY(calls->service());
        fx->chats->syncService();
        QVERIFY(waitConnected(fx->chats->wsClient()));
        fx->screens->themeMode().set(ThemeMode(theme));
        ui = std::make_unique<RootScreenWindow>();
        ui->show([this](QQmlEngine& engine) { fx->install(engine); },
                 wide ? QSize(1200, 800) : QSize(420, 800));
    }
    void openFriendChat() {
        auto friendChat = [this] {
            for (const Chat& chat : fx->chats->chatsList()->items())
                if (chat.displayName(fx->chats->currentUserId()) == QStringLiteral("Друг Veltro"))
                    return chat.id;
            return QString();
        };
        QTRY_VERIFY_WITH_TIMEOUT(!friendChat().isEmpty(), 10000);
        fx->screens->router().go(QStringLiteral("/chats"));
        openChat(fx->screens->router(), isWideLayout(ui->window().width()), friendChat(),
                 QStringLiteral("Друг Veltro"));
        QVERIFY(ui->waitItem("chat_screen"));
    }
    // The dialog's title and text, in that order.
    QStringList dialogTexts() {
        QStringList texts;
        std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
            if (item->isVisible() && item->metaObject()->className() == QByteArray("QQuickText"))
                texts << item->property("text").toString();
            for (QQuickItem* child : item->childItems()) collect(child);
        };
        if (QQuickItem* dialog = findItem(ui->window(), "perm_settings_dialog")) collect(dialog);
        return texts.mid(0, 2);
    }
    QString tag() const { return QString::fromLatin1(QTest::currentDataTag()); }

private slots:
    void initTestCase() { loadAppFonts(); }
    void cleanup() {
        ui.reset();
        fx.reset();
        rtc.peers.clear();
        permissions.microphone = permissions.camera = platform::PermissionStatus::Granted;
        permissions.settingsOpened = 0;
    }

    void incomingRunningAndEnded_data() { addLayoutThemeRows(); }
    void incomingRunningAndEnded() {
        showRoot();
        if (QTest::currentTestFailed()) return;
        FriendClient buddy(fx->server);
        QVERIFY(waitConnected(*buddy.ws));
        const QString dialog = dialogWith(buddy.userId);
        QVERIFY(!dialog.isEmpty());
        auto known = fx->chats->chat(dialog);
        QTRY_VERIFY(known->value() && known->value()->has_value());
        const QString buddyName = (*known->value())->memberName(buddy.userId);
        QVERIFY(!buddyName.isEmpty());
        QVERIFY(!findItem(ui->window(), "call_screen"));

        awaitTask(buddy.ws->callInvite("call-1", dialog, true));
        QVERIFY(ui->waitItem("call_accept"));
        QVERIFY(ui->waitItem("call_reject"));
        QVERIFY(!shows("call_hangup"));
        QVERIFY(shows("call_avatar"));
        QCOMPARE(textOf("call_peer_name"), buddyName);
        QCOMPARE(textOf("call_status"), QString("Входящий видеозвонок"));
        ui->shoot("call_incoming_" + tag());

        ui->click("call_accept");
        QTRY_COMPARE(textOf("call_status"), QString("Соединение…"));
        QVERIFY(gone("call_accept"));
        QTRY_VERIFY(buddy.waitForEvent("call_accepted").size() > 0);
        FakePeerRecord& peer = rtc.last();
        peer.connect(platform::PeerConnectionState::Connected);
        QTRY_COMPARE(textOf("call_status"), QString("00:00"));
        for (const char* key : {"call_mic", "call_camera", "call_switch_camera", "call_hangup"})
            QVERIFY2(ui->waitItem(key), key);
        // The microphone and the camera go off and on again, clicked as soon as they show; the
        // call goes on.
        const struct {
            const char* key;
            const char* offIcon;
            bool CallState::*flag;
            bool FakePeerRecord::*enabled;
        } toggles[] = {
            {"call_mic", "mic_off", &CallState::micMuted, &FakePeerRecord::audioEnabled},
            {"call_camera", "videocam_off", &CallState::camOff, &FakePeerRecord::videoEnabled}};
        for (const auto& toggle : toggles) {
            ui->click(toggle.key);
            QTRY_VERIFY2(calls->service()->state().*toggle.flag, toggle.key);
            QVERIFY(!(peer.*toggle.enabled));
            QTRY_COMPARE(findItem(ui->window(), toggle.key)->property("iconName").toString(),
                         QString(toggle.offIcon));
            ui->click(toggle.key);
            QTRY_VERIFY2(!(calls->service()->state().*toggle.flag), toggle.key);
            QVERIFY(peer.*toggle.enabled);
            QCOMPARE(calls->service()->state().phase, CallPhase::Active);
        }

        // The own camera shows at once, mirrored in the top right corner; the peer's video
        // takes the avatar's place when it comes.
        QVERIFY(ui->waitItem("call_local_video"));
        QVERIFY(shows("call_avatar"));
        QVERIFY(!shows("call_remote_video"));
        peer.remoteTrack(platform::MediaKind::Video);
        for (int i = 0; i < 3; ++i) {
            peer.localView->present(testCard({640, 480}, false));
            peer.remoteView->present(testCard({640, 480}, true));
            QTest::qWait(20);
        }
        QVERIFY(ui->waitItem("call_remote_video"));
        QVERIFY(gone("call_avatar"));
        auto* remote = qobject_cast<VideoView*>(findItem(ui->window(), "call_remote_video"));
        auto* preview = qobject_cast<VideoView*>(findItem(ui->window(), "call_local_video"));
        QVERIFY(remote && preview);
        QTRY_VERIFY(remote->framesShown() > 0 && preview->framesShown() > 0);
        QCOMPARE(remote->size(), QSizeF(ui->window().size()));
        QVERIFY(!remote->property("mirrored").toBool());
        QVERIFY(preview->property("mirrored").toBool());
        const QRectF corner = preview->mapRectToScene(preview->boundingRect());
        QCOMPARE(corner, QRectF(ui->window().width() - 16 - 110, 16, 110, 150));

        ui->shoot("call_active_video_" + tag());

        // The service stays ended for a while; the screen goes at once.
        ui->click("call_hangup");
        QVERIFY(gone("call_screen"));
        QCOMPARE(calls->service()->state().phase, CallPhase::Ended);
        QVERIFY(buddy.waitForEvent("call_ended").size() > 0);

        // The call's record lands in the dialog: the friend called, so it came in, and it was
        // talked.
        openFriendChat();
        if (QTest::currentTestFailed()) return;
        QVERIFY(ui->waitItem("call_record"));
        QTRY_VERIFY2(textOf("call_record_text").startsWith("Входящий звонок · 00:0"),
                     qPrintable(textOf("call_record_text")));
        ui->shoot("call_record_" + tag());
    }

    // The devices are looked for ahead and away from the window's thread: a click on the call
    // closes the menu and shows the calling screen while the devices are being looked for again.
    void theCallShowsWithoutWaitingForTheDevices_data() { addLayoutThemeRows(); }
    void theCallShowsWithoutWaitingForTheDevices() {
        HeldDeviceLooks looks;
        plugins::DevicePermissions devices(looks.probe(), 50ms);
        showRoot(&devices);
        if (QTest::currentTestFailed()) return;
        openFriendChat();
        if (QTest::currentTestFailed()) return;
        QTRY_VERIFY(looks.holding);
        ui->click("appbar_avatar");
        QVERIFY(ui->waitItem("menu_call_video"));
        ui->click("menu_call_video");
        QVERIFY(ui->waitItem("call_screen"));
        QCOMPARE(textOf("call_status"), QString("Звоним…"));
        QCOMPARE(calls->service()->state().phase, CallPhase::Outgoing);
        QVERIFY(looks.holding);
        QVERIFY(!shows("chat_overflow_menu"));
        QVERIFY(!looks.onWindowThread);
        ui->shoot("call_outgoing_" + tag());
        looks.released.release(1000);
        ui->click("call_hangup");
        QVERIFY(gone("call_screen"));
    }

    // A machine without a camera (or without a microphone) says what a call needs, and no call
    // starts.
    void aMissingDeviceIsExplained_data() {
        QTest::addColumn<bool>("wide");
        QTest::addColumn<int>("theme");
        QTest::addColumn<bool>("microphone");
        QTest::addColumn<bool>("camera");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("message");
        QTest::newRow("video call, no camera")
            << true << int(ThemeMode::Light) << true << false << "menu_call_video"
            << "Для звонка нужен доступ к камере и микрофону";
        QTest::newRow("audio call, no microphone")
            << false << int(ThemeMode::Dark) << false << true << "menu_call_audio"
            << "Для звонка нужен доступ к микрофону";
    }
    void aMissingDeviceIsExplained() {
        QFETCH(bool, microphone);
        QFETCH(bool, camera);
        QFETCH(QString, item);
        QFETCH(QString, message);
        HeldDeviceLooks looks;
        looks.microphone = microphone;
        looks.camera = camera;
        looks.released.release(1000);
        plugins::DevicePermissions devices(looks.probe());
        showRoot(&devices);
        if (QTest::currentTestFailed()) return;
        openFriendChat();
        if (QTest::currentTestFailed()) return;
        ui->click("appbar_avatar");
        QVERIFY(ui->waitItem(item));
        ui->click(item);
        QTRY_COMPARE(fx->lastMessage(), message);
        QVERIFY(shows("transient_bar"));
        QVERIFY(!shows("chat_overflow_menu"));
        QVERIFY(!shows("perm_settings_dialog"));
        QVERIFY(rtc.peers.empty());
        QCOMPARE(calls->service()->state().phase, CallPhase::Idle);
        ui->shoot(QStringLiteral("call_device_missing_") + (camera ? "microphone" : "camera"));
    }

    // Refused for good, the dialog leads to the settings or is cancelled; refused otherwise,
    // the bottom bar says what is missing. No call starts either way.
    void aRefusedAccessIsExplained_data() { addLayoutThemeRows(); }
    void aRefusedAccessIsExplained() {
        showRoot();
        if (QTest::currentTestFailed()) return;
        openFriendChat();
        if (QTest::currentTestFailed()) return;
        auto callFromMenu = [this](const char* item) {
            ui->click("appbar_avatar");
            ui->click(item);
        };

        permissions.camera = platform::PermissionStatus::PermanentlyDenied;
        callFromMenu("menu_call_video");
        QVERIFY(ui->waitItem("perm_settings_dialog"));
        QCOMPARE(dialogTexts(),
                 (QStringList{"Доступ к камере и микрофону запрещён",
                              "Разрешите доступ в Настройках устройства, чтобы звонить"}));
        QVERIFY(ui->waitItem("perm_cancel"));
        QVERIFY(ui->waitItem("perm_open_settings"));
        ui->shoot("call_permission_dialog_" + tag());
        ui->click("perm_open_settings");
        QVERIFY(gone("perm_settings_dialog"));
        QCOMPARE(permissions.settingsOpened, 1);

        permissions.camera = platform::PermissionStatus::Granted;
        permissions.microphone = platform::PermissionStatus::Restricted;
        callFromMenu("menu_call_audio");
        QVERIFY(ui->waitItem("perm_settings_dialog"));
        QCOMPARE(dialogTexts().value(0), QString("Доступ к микрофону запрещён"));
        ui->click("perm_cancel");
        QVERIFY(gone("perm_settings_dialog"));
        QCOMPARE(permissions.settingsOpened, 1);

        permissions.microphone = platform::PermissionStatus::Denied;
        callFromMenu("menu_call_audio");
        QTRY_COMPARE(fx->lastMessage(), QString("Для звонка нужен доступ к микрофону"));
        QVERIFY(!shows("perm_settings_dialog"));
        QVERIFY(rtc.peers.empty());
        QCOMPARE(calls->service()->state().phase, CallPhase::Idle);
    }
};

QTEST_MAIN(TestCallScreenUi)
#include "test_call_screen_ui.moc"
