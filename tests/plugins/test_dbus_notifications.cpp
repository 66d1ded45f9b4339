// The notifications plug-in against a fake notification server on a private session bus.
#include "desktop_notifications_plugin.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QTest>

namespace {

// Stands in for the desktop's notification service. The class info sets the interface name its
// slots are exported under; without it Qt would make one up from the class name, and a call
// addressed to org.freedesktop.Notifications would find no match.
class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Notice {
        QString appName, summary, body;
        QStringList actions;
    };
    QList<Notice> received;

public slots:
    // Qt picks the slot by the argument types of the call, so the parameters that go unused must
    // stay in the signature.
    uint Notify(const QString& appName, uint, const QString&, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap&, int) {
        received << Notice{appName, summary, body, actions};
        emit notified();
        // The size after the append is the id: the first notice gets 1, and 0 is not given out.
        // The test works the id out again in the same way.
        return uint(received.size());
    }

signals:
    void notified();
};

}  // namespace

class TestDbusNotifications : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // The server has a named connection of its own. Claiming the service name fails when
        // another program on the bus already owns it, so the bus must have no notification
        // service.
        m_bus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, "fake-notification-server"));
        QVERIFY(m_bus->isConnected());
        QVERIFY(m_bus->registerService("org.freedesktop.Notifications"));
        QVERIFY(m_bus->registerObject("/org/freedesktop/Notifications", &m_server,
                                      QDBusConnection::ExportAllSlots));
    }

    void sendsEscapedNoticesAndRoutesClicksAndCloses() {
        veltro::plugins::DbusDesktopNotifications notifications;
        notifications.setup("Lumora");
        int clicks = 0, closes = 0;
        // The spy has to exist before show() is called, or a notice that arrives early would go
        // unseen.
        QSignalSpy notified(&m_server, &FakeNotificationServer::notified);
        notifications.show(
            "Анна", "<b>привет</b> & пока", [&] { ++clicks; }, [&] { ++closes; });
        QVERIFY(notified.wait(5000));
        const auto notice = m_server.received.last();
        QCOMPARE(notice.appName, QStringLiteral("Lumora"));
        QCOMPARE(notice.summary, QStringLiteral("Анна"));
        QCOMPARE(notice.body, QStringLiteral("&lt;b&gt;привет&lt;/b&gt; &amp; пока"));
        // In the notification protocol "default" is the action key for a click on the notice
        // itself, so it has to be offered for clicks to be reported.
        QVERIFY(notice.actions.contains("default"));
        const uint id = uint(m_server.received.size());

        // The plug-in learns the id from the reply; let it arrive before the server signals.
        QTest::qWait(50);
        emitSignal("ActionInvoked", {id, QStringLiteral("default")});
        QTRY_COMPARE(clicks, 1);
        emitSignal("NotificationClosed", {id, uint(2)});
        QTRY_COMPARE(closes, 1);
        // Signals about notifications of other programs are ignored.
        emitSignal("ActionInvoked", {id + 100, QStringLiteral("default")});
        // An ignored signal leaves nothing to wait for, so a fixed time is given in which a wrong
        // click would be counted.
        QTest::qWait(50);
        QCOMPARE(clicks, 1);
    }

private:
    // Sends the signal from the server's own connection. A failed QVERIFY here leaves only this
    // helper: the test is marked as failed, but the caller runs on.
    void emitSignal(const QString& name, const QVariantList& arguments) {
        auto signal = QDBusMessage::createSignal("/org/freedesktop/Notifications",
                                                 "org.freedesktop.Notifications", name);
        signal.setArguments(arguments);
        QVERIFY(m_bus->send(signal));
    }

    FakeNotificationServer m_server;
    std::unique_ptr<QDBusConnection> m_bus;
};

QTEST_GUILESS_MAIN(TestDbusNotifications)
#include "test_dbus_notifications.moc"
