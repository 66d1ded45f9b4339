// Access to the microphone and camera on this platform: a present device counts as granted, a
// missing one as refused, the devices are looked for away from the caller's thread and a request
// answers from the last look, and the user is told which access a call needs; access refused for
// good opens the dialog, which ends with its answer.
#include "await_task.h"
#include "core/ui/transient_messages.h"
#include "features/calls/call_service.h"
#include "features/calls/ui/call_permission_dialog_state.h"
#include "features/calls/ui/call_permission_feedback.h"
#include "permissions_plugin.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <atomic>

using namespace veltro;

Q_DECLARE_METATYPE(CallPermissionResult)

class TestCallPermissions : public QObject {
    Q_OBJECT
private slots:
    void presentDevicesAreGranted_data() {
        QTest::addColumn<QStringList>("devices");
        QTest::addColumn<bool>("video");
        QTest::addColumn<CallPermissionResult>("result");
        QTest::addColumn<QString>("message");  // what the bottom bar says; "" nothing
        const QStringList both{"Audio/Source", "Video/Source"};
        const QString needsMic = QStringLiteral("Для звонка нужен доступ к микрофону");
        const QString needsBoth = QStringLiteral("Для звонка нужен доступ к камере и микрофону");
        QTest::newRow("video call, both present")
            << both << true << CallPermissionResult::Granted << "";
        QTest::newRow("audio call, microphone alone")
            << QStringList{"Audio/Source"} << false << CallPermissionResult::Granted << "";
        QTest::newRow("video call, no camera")
            << QStringList{"Audio/Source"} << true << CallPermissionResult::Denied << needsBoth;
        QTest::newRow("video call, no microphone")
            << QStringList{"Video/Source"} << true << CallPermissionResult::Denied << needsBoth;
        QTest::newRow("audio call, nothing")
            << QStringList{} << false << CallPermissionResult::Denied << needsMic;
    }
    void presentDevicesAreGranted() {
        QFETCH(QStringList, devices);
        QFETCH(bool, video);
        QFETCH(CallPermissionResult, result);
        QFETCH(QString, message);
        QThread* testThread = QThread::currentThread();
        std::atomic<bool> lookedHere = false;
        plugins::DevicePermissions permissions([&](const QString& deviceClass) {
            if (QThread::currentThread() == testThread) lookedHere = true;
            return devices.contains(deviceClass);
        });
        CallService::Inputs inputs;
        inputs.permissions = &permissions;
        CallService service(std::move(inputs));
        const CallPermissionResult answer = test::awaitTask(service.checkCallPermissions(video));
        QCOMPARE(answer, result);
        QVERIFY(!lookedHere);

        TransientMessages messages;
        QObject context;
        test::awaitTask(handleCallPermissionResult(&context, answer, video, &messages));
        QCOMPARE(messages.current(), message);
    }

    // Once the devices were looked for, a request answers from that look at once, also while
    // the next look is still under way; that look's answer counts from when it ends.
    void answersFromTheLastLookWhileTheNextRuns() {
        QSemaphore released;
        std::atomic<int> classesLooked = 0;
        std::atomic<bool> camera = true;
        plugins::DevicePermissions permissions(
            [&](const QString& deviceClass) {
                if (++classesLooked > 2) released.acquire();
                return deviceClass == QLatin1String("Audio/Source") || camera;
            },
            std::chrono::milliseconds(10));
        permissions.prepare();
        QSignalSpy looked(&permissions, &plugins::DevicePermissions::looked);
        QVERIFY(looked.wait());
        QTRY_VERIFY(classesLooked > 2);  // the next look is held
        camera = false;
        QCoro::Task<platform::PermissionStatus> asking =
            permissions.request(platform::PermissionKind::Camera);
        QVERIFY(asking.isReady());
        QCOMPARE(test::awaitTask(std::move(asking)), platform::PermissionStatus::Granted);
        released.release(1000);
        QVERIFY(looked.wait());
        QCOMPARE(test::awaitTask(permissions.request(platform::PermissionKind::Camera)),
                 platform::PermissionStatus::Denied);
        QCOMPARE(test::awaitTask(permissions.request(platform::PermissionKind::Microphone)),
                 platform::PermissionStatus::Granted);
        QThreadPool::globalInstance()->waitForDone();
    }

    // Where no dialog is at hand, access refused for good is told in the bottom bar.
    void refusedForGoodWithoutADialog() {
        TransientMessages messages;
        QObject context;
        test::awaitTask(handleCallPermissionResult(
            &context, CallPermissionResult::PermanentlyDenied, false, &messages));
        QCOMPARE(messages.current(), QString("Для звонка нужен доступ к микрофону"));
    }

    void theDialogEndsWithItsAnswer_data() {
        QTest::addColumn<bool>("video");
        QTest::addColumn<bool>("openSettings");
        QTest::addColumn<QString>("title");
        QTest::newRow("video call, cancelled")
            << true << false << "Доступ к камере и микрофону запрещён";
        QTest::newRow("audio call, to the settings")
            << false << true << "Доступ к микрофону запрещён";
    }
    void theDialogEndsWithItsAnswer() {
        QFETCH(bool, video);
        QFETCH(bool, openSettings);
        QFETCH(QString, title);
        CallPermissionDialogState dialog;
        bool answered = false;
        auto asking = [&]() -> QCoro::Task<void> {
            co_await dialog.ask(video);
            answered = true;
        };
        QCoro::Task<void> waiting = asking();
        QVERIFY(dialog.isOpen());
        QCOMPARE(dialog.title(), title);
        QCOMPARE(dialog.text(), QString("Разрешите доступ в Настройках устройства, чтобы звонить"));
        QVERIFY(!answered);
        openSettings ? dialog.openSettings() : dialog.cancel();
        QVERIFY(!dialog.isOpen());
        test::awaitTask(std::move(waiting));
        QVERIFY(answered);
    }
};

QTEST_MAIN(TestCallPermissions)
#include "test_call_permissions.moc"
