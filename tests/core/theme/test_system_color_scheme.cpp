// The desktop's dark-mode preference read from a fake desktop portal on a private session bus.
#include "core/theme/system_color_scheme.h"

#include <QDBusConnection>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QTest>

using namespace veltro;

// Plays the desktop's settings portal on the session bus and lets SystemColorScheme read from it.
// The fake object is registered once for the whole run, while each test claims or gives up the
// service name, which decides whether a portal seems to be running. Answers and change signals
// arrive through the event loop, which the tests run by waiting on signal spies.
class FakePortalSettings : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    QVariant scheme;  // what "color-scheme" holds; invalid: the key is unknown

    // Only sends the signal and leaves scheme as it was, so a listener has to take the new value
    // from the signal; reading again would return the old one.
    void change(uint value) {
        emit SettingChanged(SystemColorScheme::kNamespace, SystemColorScheme::kKey,
                            QDBusVariant(QVariant::fromValue(value)));
    }

public slots:
    // The portal answers a variant holding the value as a variant.
    QDBusVariant Read(const QString& ns, const QString& key) {
        if (ns != QLatin1String(SystemColorScheme::kNamespace) ||
            key != QLatin1String(SystemColorScheme::kKey) || !scheme.isValid())
            return QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant())));
        return QDBusVariant(QVariant::fromValue(QDBusVariant(scheme)));
    }

signals:
    void SettingChanged(const QString& ns, const QString& key, const QDBusVariant& value);
};

class TestSystemColorScheme : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // A failure in initTestCase keeps the other tests from running, so without a bus there is
        // one clear message.
        QVERIFY2(m_bus.isConnected(), "needs a private session bus");
        // Exported slots make Read callable over the bus; exported signals carry SettingChanged
        // out to listeners.
        QVERIFY(m_bus.registerObject(
            SystemColorScheme::kPath, &m_portal,
            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
    }

    void readsThePortalsAnswer_data() {
        QTest::addColumn<QVariant>("scheme");
        QTest::addColumn<bool>("portalRuns");
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << QVariant::fromValue(1u) << true << true;
        QTest::newRow("light") << QVariant::fromValue(2u) << true << false;
        QTest::newRow("no preference") << QVariant::fromValue(0u) << true << false;
        QTest::newRow("key unknown") << QVariant() << true << false;
        // The fake still holds the dark value here, so a false result comes from the absent
        // service.
        QTest::newRow("no portal") << QVariant::fromValue(1u) << false << false;
    }

    void readsThePortalsAnswer() {
        QFETCH(QVariant, scheme);
        QFETCH(bool, portalRuns);
        QFETCH(bool, dark);
        m_portal.scheme = scheme;
        // The name outlives a row, so each row sets its own state and does not depend on the one
        // before.
        if (portalRuns)
            QVERIFY(m_bus.registerService(SystemColorScheme::kService));
        else
            m_bus.unregisterService(SystemColorScheme::kService);

        SystemColorScheme colorScheme(m_bus);
        QSignalSpy answered(&colorScheme, &SystemColorScheme::answered);
        colorScheme.query();
        // The wait counts only signals emitted after it begins, so answered has to come later from
        // the event loop, not from inside query.
        QVERIFY(answered.wait(5000));
        QCOMPARE(colorScheme.prefersDark(), dark);
    }

    void followsLaterChanges() {
        m_portal.scheme = QVariant::fromValue(2u);
        QVERIFY(m_bus.registerService(SystemColorScheme::kService));
        SystemColorScheme colorScheme(m_bus);
        QSignalSpy answered(&colorScheme, &SystemColorScheme::answered);
        QSignalSpy changed(&colorScheme, &SystemColorScheme::prefersDarkChanged);
        colorScheme.query();
        QVERIFY(answered.wait(5000));

        // The first answer was 2, light, so 1 and then 2 are both real changes and each must
        // signal.
        m_portal.change(1);
        QVERIFY(changed.wait(5000));
        QCOMPARE(changed.last().first().toBool(), true);
        m_portal.change(2);
        QVERIFY(changed.wait(5000));
        QVERIFY(!colorScheme.prefersDark());
    }

private:
    QDBusConnection m_bus = QDBusConnection::sessionBus();
    FakePortalSettings m_portal;
};

QTEST_GUILESS_MAIN(TestSystemColorScheme)
#include "test_system_color_scheme.moc"
