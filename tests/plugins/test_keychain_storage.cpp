// The secure storage plug-in against a real Secret Service (a private unlocked keyring).
#include "secure_storage_plugin.h"

#include <QTest>

#include <vector>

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
};

QTEST_GUILESS_MAIN(TestKeychainStorage)
#include "test_keychain_storage.moc"
