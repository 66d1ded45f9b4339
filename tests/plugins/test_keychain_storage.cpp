// The secure storage plug-in against a real Secret Service (a private unlocked keyring).
#include "secure_storage_plugin.h"

#include "await_task.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QTest>

#include <vector>

using veltro::plugins::KeychainSecureStorage;

namespace {

const QString kSecrets = QStringLiteral("org.freedesktop.secrets");
const QString kDefaultKeyring = QStringLiteral("/org/freedesktop/secrets/aliases/default");

void lockDefaultKeyring() {
    QDBusMessage lock = QDBusMessage::createMethodCall(kSecrets, QStringLiteral("/org/freedesktop/secrets"),
                                                       QStringLiteral("org.freedesktop.Secret.Service"),
                                                       QStringLiteral("Lock"));
    lock << QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath(kDefaultKeyring)});
    const QDBusMessage reply = QDBusConnection::sessionBus().call(lock);
    QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));
}

bool defaultKeyringLocked() {
    QDBusMessage get = QDBusMessage::createMethodCall(kSecrets, kDefaultKeyring,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
    const QDBusMessage reply = QDBusConnection::sessionBus().call(get);
    return reply.type() == QDBusMessage::ReplyMessage &&
           reply.arguments().value(0).value<QDBusVariant>().variant().toBool();
}

}  // namespace

class TestKeychainStorage : public QObject {
    Q_OBJECT
private slots:
    void writesReadsAndRemovesSecrets() {
        KeychainSecureStorage storage(QStringLiteral("ru.veltro.Lumora.test"));
        QCOMPARE(QCoro::waitFor(storage.read("veltro_access_token")), std::nullopt);
        QCoro::waitFor(storage.write("veltro_access_token", "a.b.c"));
        QCoro::waitFor(storage.write("veltro_profile", R"({"name":"Анна"})"));
        QCOMPARE(QCoro::waitFor(storage.read("veltro_access_token")), std::optional<QString>("a.b.c"));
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
            QCOMPARE(QCoro::waitFor(std::move(reads[i])), std::optional<QString>(keys[int(i)] + "-value"));
        for (const QString& key : keys) QCoro::waitFor(storage.remove(key));
    }

    // A locked keyring is an error, never an entry that is not there: otherwise a stored
    // session would read as signed out. It locks the keyring, so it runs last.
    void lockedKeyringIsAnErrorNotAnAbsence_data() {
        QTest::addColumn<bool>("written");
        QTest::newRow("a stored entry") << true;
        QTest::newRow("an entry never written") << false;
    }
    void lockedKeyringIsAnErrorNotAnAbsence() {
        QFETCH(bool, written);
        KeychainSecureStorage storage(QStringLiteral("ru.veltro.Lumora.test"));
        const QString key = QStringLiteral("veltro_refresh_token");
        if (written) QCoro::waitFor(storage.write(key, "r.1"));
        lockDefaultKeyring();
        QVERIFY(defaultKeyringLocked());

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
