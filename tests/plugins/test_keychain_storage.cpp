// The secure storage plug-in against a real Secret Service (a private unlocked keyring).
#include "secure_storage_plugin.h"

#include <QTest>

using veltro::plugins::KeychainSecureStorage;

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
};

QTEST_GUILESS_MAIN(TestKeychainStorage)
#include "test_keychain_storage.moc"
