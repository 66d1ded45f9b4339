// Access to the microphone and camera on this platform: a present device counts as granted, a
// missing one as refused, and the user is told which access a call needs; access refused for
// good opens the dialog, which ends with its answer.
#include "await_task.h"
#include "core/ui/transient_messages.h"
#include "features/calls/call_service.h"
#include "features/calls/ui/call_permission_dialog_state.h"
#include "features/calls/ui/call_permission_feedback.h"
#include "permissions_plugin.h"

#include <QSignalSpy>
#include <QTest>

using namespace veltro;

Q_DECLARE_METATYPE(CallPermissionResult)

class TestCallPermissions : public QObject {
    Q_OBJECT
private slots:
    void presentDevicesAreGranted_data() {
        QTest::addColumn<QStringList>("devices");
        QTest::addColumn<bool>("video");
        QTest::addColumn<CallPermissionResult>("result");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<QString>("message");  // what the bottom bar says; "" nothing
        const QStringList both{"Audio/Source", "Video/Source"};
        const QString needsMic = QStringLiteral("Для звонка нужен доступ к микрофону");
        const QString needsBoth = QStringLiteral("Для звонка нужен доступ к камере и микрофону");
        QTest::newRow("video call, both present")
            << both << true << CallPermissionResult::Granted << both << "";
        QTest::newRow("audio call, microphone alone")
            << QStringList{"Audio/Source"} << false << CallPermissionResult::Granted
            << QStringList{"Audio/Source"} << "";
        QTest::newRow("video call, no camera")
            << QStringList{"Audio/Source"} << true << CallPermissionResult::Denied << both << needsBoth;
        // Without a microphone the camera is not even looked for.
        QTest::newRow("video call, no microphone")
            << QStringList{"Video/Source"} << true << CallPermissionResult::Denied
            << QStringList{"Audio/Source"} << needsBoth;
        QTest::newRow("audio call, nothing") << QStringList{} << false << CallPermissionResult::Denied
                                             << QStringList{"Audio/Source"} << needsMic;
    }
    void presentDevicesAreGranted() {
        QFETCH(QStringList, devices);
        QFETCH(bool, video);
        QFETCH(CallPermissionResult, result);
        QFETCH(QStringList, asked);
        QFETCH(QString, message);
        QStringList looked;
        plugins::DevicePermissions permissions([&](const QString& deviceClass) {
            looked << deviceClass;
            return devices.contains(deviceClass);
        });
        CallService::Inputs inputs;
        inputs.permissions = &permissions;
        CallService service(std::move(inputs));
        const CallPermissionResult answer = test::awaitTask(service.checkCallPermissions(video));
        QCOMPARE(answer, result);
        QCOMPARE(looked, asked);

        TransientMessages messages;
        QObject context;
        test::awaitTask(handleCallPermissionResult(&context, answer, video, &messages));
        QCOMPARE(messages.current(), message);
    }

    // Where no dialog is at hand, access refused for good is told in the bottom bar.
    void refusedForGoodWithoutADialog() {
        TransientMessages messages;
        QObject context;
        test::awaitTask(handleCallPermissionResult(&context, CallPermissionResult::PermanentlyDenied,
                                                   false, &messages));
        QCOMPARE(messages.current(), QString("Для звонка нужен доступ к микрофону"));
    }

    void theDialogEndsWithItsAnswer_data() {
        QTest::addColumn<bool>("video");
        QTest::addColumn<bool>("openSettings");
        QTest::addColumn<QString>("title");
        QTest::newRow("video call, cancelled") << true << false << "Доступ к камере и микрофону запрещён";
        QTest::newRow("audio call, to the settings") << false << true << "Доступ к микрофону запрещён";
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
