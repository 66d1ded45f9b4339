// The secure storage plug-in against a real Secret Service (a private unlocked keyring).
#include "secure_storage_plugin.h"

#include "await_task.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QProcess>
#include <QTest>

#include <vector>

using veltro::plugins::KeychainSecureStorage;

namespace {

const QString kSecrets = QStringLiteral("org.freedesktop.secrets");
const QString kDefaultKeyring = QStringLiteral("/org/freedesktop/secrets/aliases/default");

void lockDefaultKeyring() {
    QDBusMessage lock = QDBusMessage::createMethodCall(
        kSecrets, QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("Lock"));
    lock << QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath(kDefaultKeyring)});
    const QDBusMessage reply = QDBusConnection::sessionBus().call(lock);
    QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));
}

bool defaultKeyringLocked() {
    QDBusMessage get = QDBusMessage::createMethodCall(
        kSecrets, kDefaultKeyring, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
    const QDBusMessage reply = QDBusConnection::sessionBus().call(get);
    return reply.type() == QDBusMessage::ReplyMessage &&
           reply.arguments().value(0).value<QDBusVariant>().variant().toBool();
}

// Watches the calls made to the Secret Service on the session bus, with dbus-monitor.
class SecretServiceCalls {
public:
    SecretServiceCalls() {
        qDBusRegisterMetaType<QMap<QString, QString>>();
        m_monitor.setProcessChannelMode(QProcess::MergedChannels);
        m_monitor.start(
            QStringLiteral("dbus-monitor"),
            {QStringLiteral("--session"),
             QStringLiteral("type='method_call',interface='org.freedesktop.Secret.Service'")});
        m_started = m_monitor.waitForStarted() && mark("start");
    }
    ~SecretServiceCalls() {
        m_monitor.kill();
        m_monitor.waitForFinished();
    }
    bool started() const { return m_started; }

    // How many searches the monitor saw between the marks `from` and `to` (made in that order).
    int searchesBetween(const QString& from, const QString& to) {
        if (!mark(to)) return -1;
        // A mark may have been sent more than once before the monitor showed it: from its last.
        const QString seen = QString::fromUtf8(m_output);
        const qsizetype end = seen.indexOf(to);
        const qsizetype begin = end < 0 ? -1 : seen.lastIndexOf(from, end);
        if (begin < 0 || end < 0) return -1;
        return int(seen.mid(begin, end - begin).count(QStringLiteral("member=SearchItems"))) - 1;
    }

    // A search for an attribute no entry has, seen by the monitor once it has printed `name`.
    bool mark(const QString& name) {
        QDBusMessage search = QDBusMessage::createMethodCall(
            kSecrets, QStringLiteral("/org/freedesktop/secrets"),
            QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("SearchItems"));
        search << QVariant::fromValue(QMap<QString, QString>{{QStringLiteral("mark"), name}});
        for (int attempt = 0; attempt < 50 && !m_output.contains(name.toUtf8()); ++attempt) {
            QDBusConnection::sessionBus().call(search);
            m_monitor.waitForReadyRead(100);
            m_output += m_monitor.readAll();
        }
        return m_output.contains(name.toUtf8());
    }

private:
    QProcess m_monitor;
    QByteArray m_output;
    bool m_started = false;
};

}  // namespace

class TestKeychainStorage : public QObject {
    Q_OBJECT
private slots:
    void writesReadsAndRemovesSecrets() {
        KeychainSecureStorage storage(QStringLiteral("ru.veltro.Lumora.test"));
        QCOMPARE(QCoro::waitFor(storage.read("veltro_access_token")), std::nullopt);
        QCoro::waitFor(storage.write("veltro_access_token", "a.b.c"));
        QCoro::waitFor(storage.write("veltro_profile", R"({"name":"Анна"})"));
        QCOMPARE(QCoro::waitFor(storage.read("veltro_access_token")),
                 std::optional<QString>("a.b.c"));
        QCOMPARE(QCoro::waitFor(storage.read("veltro_profile")),
                 std::optional<QString>(R"({"name":"Анна"})"));
        QCoro::waitFor(storage.remove("veltro_access_token"));
        QCOMPARE(QCoro::waitFor(storage.read("veltro_access_token")), std::nullopt);
        // Removing what is not there is not an error.
        QCoro::waitFor(storage.remove("veltro_access_token"));
    }

    // Reads asked for together each get their own entry's answer.
    void readsUnderWayTogetherKeepTheirAnswers() {
        KeychainSecureStorage storage(QStringLiteral("ru.veltro.Lumora.test"));
        const QStringList keys = {"veltro_access_token", "veltro_refresh_token", "veltro_profile"};
        for (const QString& key : keys) QCoro::waitFor(storage.write(key, key + "-value"));
        std::vector<QCoro::Task<std::optional<QString>>> reads;
        for (const QString& key : keys) reads.push_back(storage.read(key));
        for (std::size_t i = 0; i < reads.size(); ++i)
            QCOMPARE(QCoro::waitFor(std::move(reads[i])),
                     std::optional<QString>(keys[int(i)] + "-value"));
        for (const QString& key : keys) QCoro::waitFor(storage.remove(key));
    }

    // Read ahead, the service's entries come from one search of the keyring, not one per entry; an
    // entry never written reads as absent, and an entry written or removed since answers as it
    // is now.
    void readAheadAnswersFromOneSearch() {
        const QString service = QStringLiteral("ru.veltro.Lumora.ahead");
        KeychainSecureStorage storage(service);
        const QStringList keys = {"veltro_access_token", "veltro_refresh_token", "veltro_profile"};
        for (const QString& key : keys) QCoro::waitFor(storage.write(key, key + "-значение"));
        SecretServiceCalls calls;
        QVERIFY(calls.started());

        KeychainSecureStorage::readAhead(service);
        KeychainSecureStorage later(service);
        std::vector<QCoro::Task<std::optional<QString>>> reads;
        for (const QString& key : keys) reads.push_back(later.read(key));
        for (std::size_t i = 0; i < reads.size(); ++i)
            QCOMPARE(QCoro::waitFor(std::move(reads[i])),
                     std::optional<QString>(keys[int(i)] + "-значение"));
        QCOMPARE(QCoro::waitFor(later.read("veltro_biometric_lock")), std::nullopt);
        QCOMPARE(calls.searchesBetween("start", "read"), 1);

        QCoro::waitFor(later.write("veltro_access_token", "newer"));
        QCoro::waitFor(later.remove("veltro_profile"));
        QCOMPARE(QCoro::waitFor(later.read("veltro_access_token")),
                 std::optional<QString>("newer"));
        QCOMPARE(QCoro::waitFor(later.read("veltro_profile")), std::nullopt);
        for (const QString& key : keys) QCoro::waitFor(later.remove(key));
    }

    // A locked keyring is an error, never an entry that is not there: otherwise a stored
    // session would read as signed out. It locks the keyring, so it runs last.
    void lockedKeyringIsAnErrorNotAnAbsence_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("written");
        QTest::addColumn<bool>("readAhead");
        QTest::newRow("a stored entry") << "veltro_refresh_token" << true << false;
        QTest::newRow("an entry never written") << "veltro_refresh_token" << false << false;
        // The entry the first row stored, with the keyring locked since.
        QTest::newRow("a stored entry, read ahead") << "veltro_refresh_token" << false << true;
        QTest::newRow("an entry never written, read ahead")
            << "veltro_never_written" << false << true;
    }
    void lockedKeyringIsAnErrorNotAnAbsence() {
        QFETCH(QString, key);
        QFETCH(bool, written);
        QFETCH(bool, readAhead);
        const QString service = QStringLiteral("ru.veltro.Lumora.test");
        KeychainSecureStorage storage(service);
        if (written) QCoro::waitFor(storage.write(key, "r.1"));
        lockDefaultKeyring();
        QVERIFY(defaultKeyringLocked());
        if (readAhead) KeychainSecureStorage::readAhead(service);

        try {
            const std::optional<QString> read = veltro::test::awaitTask(storage.read(key));
            QFAIL(qPrintable("a locked keyring answered " + read.value_or("(nothing)")));
        } catch (const veltro::platform::SecureStorageError& error) {
            QCOMPARE(error.kind(), veltro::platform::SecureStorageError::Kind::unanswered);
        }

        // The keyring stays locked for the rest of this session: this test comes last.
    }
};

QTEST_GUILESS_MAIN(TestKeychainStorage)
#include "test_keychain_storage.moc"
