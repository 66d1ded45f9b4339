/*
 * Checks the storage of tokens and profile, first against rules shared by the secure and the
 * in-memory kind, then against what the secure kind adds. The secure kind keeps its values in a
 * fake store whose flags make it fail, lock or answer slowly. Several tests rely on one trick:
 * they switch the store to failing after a value was read or written, so that a correct answer can
 * only have come from memory. The later tests cover creation, which reads the entries ahead, and a
 * read that overlaps a write.
 */
#include "await_task.h"
#include "core/storage/in_memory_token_storage.h"
#include "core/storage/secure_token_storage.h"
#include "core/storage/token_storage.h"
#include "fake_secure_storage.h"

#include <QTest>

using namespace veltro;
using veltro::test::awaitTask;

class TestTokenStorage : public QObject {
    Q_OBJECT

    std::shared_ptr<test::FakeSecureStorage> m_store;

    // Each call replaces m_store, so every row starts with an empty store and flags set earlier do
    // not carry over. The in-memory kind makes no use of it. This function and kinds() stand
    // outside the private slots, because Qt Test would run them as tests there.
    std::shared_ptr<TokenStorage> make(const QString& kind) {
        m_store = std::make_shared<test::FakeSecureStorage>();
        if (kind == QLatin1String("secure")) return std::make_shared<SecureTokenStorage>(m_store);
        return std::make_shared<InMemoryTokenStorage>();
    }

    // Shared by the _data slots below, so that a further kind of storage needs one new row here
    // and one branch in make().
    void kinds() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("secure") << QStringLiteral("secure");
        QTest::newRow("in memory") << QStringLiteral("memory");
    }

private slots:
    void startsEmptyAndClearsEverything_data() { kinds(); }
    void startsEmptyAndClearsEverything() {
        QFETCH(QString, kind);
        auto storage = make(kind);
        // A missing value is an empty optional, not an empty string and not an error.
        QCOMPARE(awaitTask(storage->readAccessToken()), std::nullopt);
        awaitTask(storage->writeTokens(QStringLiteral("a1"), QStringLiteral("r1")));
        awaitTask(storage->writeProfileJson(QStringLiteral("{\"id\":\"u1\"}")));
        QCOMPARE(awaitTask(storage->readAccessToken()), QStringLiteral("a1"));
        QCOMPARE(awaitTask(storage->readRefreshToken()), QStringLiteral("r1"));
        QCOMPARE(awaitTask(storage->readProfileJson()), QStringLiteral("{\"id\":\"u1\"}"));

        awaitTask(storage->clear());
        QCOMPARE(awaitTask(storage->readAccessToken()), std::nullopt);
        QCOMPARE(awaitTask(storage->readRefreshToken()), std::nullopt);
        QCOMPARE(awaitTask(storage->readProfileJson()), std::nullopt);
    }

    // Writes alternate between profile and tokens, and after each the other side is read back. An
    // implementation that saved everything as one record and forgot a part would fail here.
    void tokensAndProfileAreIndependent_data() { kinds(); }
    void tokensAndProfileAreIndependent() {
        QFETCH(QString, kind);
        auto storage = make(kind);
        awaitTask(storage->writeProfileJson(QStringLiteral("p1")));
        awaitTask(storage->writeTokens(QStringLiteral("a1"), QStringLiteral("r1")));
        QCOMPARE(awaitTask(storage->readProfileJson()), QStringLiteral("p1"));
        awaitTask(storage->writeProfileJson(QStringLiteral("p2")));
        QCOMPARE(awaitTask(storage->readAccessToken()), QStringLiteral("a1"));
        QCOMPARE(awaitTask(storage->readRefreshToken()), QStringLiteral("r1"));
    }

    // Looks into the fake's map directly. Writing and reading through the storage would still
    // agree after a key was renamed, but entries saved under the old name would no longer be
    // found.
    void secureStorageUsesItsKeys() {
        auto storage = make(QStringLiteral("secure"));
        awaitTask(storage->writeTokens(QStringLiteral("a1"), QStringLiteral("r1")));
        awaitTask(storage->writeProfileJson(QStringLiteral("p1")));
        QCOMPARE(m_store->values.value(QStringLiteral("veltro_access_token")),
                 QStringLiteral("a1"));
        QCOMPARE(m_store->values.value(QStringLiteral("veltro_refresh_token")),
                 QStringLiteral("r1"));
        QCOMPARE(m_store->values.value(QStringLiteral("veltro_profile")), QStringLiteral("p1"));
    }

    void secureStorageErrorsReachTheCaller() {
        auto storage = make(QStringLiteral("secure"));
        // Set before anything was read or written, so there is no remembered value that could hide
        // the error.
        m_store->failing = true;
        QVERIFY_THROWS_EXCEPTION(platform::SecureStorageError,
                                 awaitTask(storage->readAccessToken()));
        QVERIFY_THROWS_EXCEPTION(
            platform::SecureStorageError,
            awaitTask(storage->writeTokens(QStringLiteral("a"), QStringLiteral("r"))));
    }

    // What was read or written once is answered without the keyring; a write the keyring refused
    // leaves the value it still holds.
    void secureStorageRemembersOnlyWhatTheStoreTook() {
        auto storage = make(QStringLiteral("secure"));
        awaitTask(storage->writeTokens(QStringLiteral("a1"), QStringLiteral("r1")));
        m_store->failing = true;
        // The store would throw now, so this answer comes from what the successful write left in
        // memory.
        QCOMPARE(awaitTask(storage->readAccessToken()), QStringLiteral("a1"));
        QVERIFY_THROWS_EXCEPTION(
            platform::SecureStorageError,
            awaitTask(storage->writeTokens(QStringLiteral("a2"), QStringLiteral("r2"))));
        m_store->failing = false;
        // The refused write must not have put "a2" in memory, or the session in use would differ
        // from the one in the store.
        QCOMPARE(awaitTask(storage->readAccessToken()), QStringLiteral("a1"));
        awaitTask(storage->clear());
        m_store->failing = true;
        // Absence is remembered as well: after clear() the answer is "nothing" instead of the
        // failing store's error.
        QCOMPARE(awaitTask(storage->readRefreshToken()), std::nullopt);
    }

    // A system without a secure store must fail creation, so start-up can fall back to memory;
    // a locked keyring must not, or the session it holds would be dropped for this run.
    void createProbesTheStore() {
        auto store = std::make_shared<test::FakeSecureStorage>();
        store->values.insert(QStringLiteral("veltro_access_token"), QStringLiteral("kept"));
        auto storage = awaitTask(TokenStorage::create(store));
        QVERIFY(storage);
        QCOMPARE(awaitTask(storage->readAccessToken()), QStringLiteral("kept"));

        // A failing store and a null one end in the same exception type, so a caller needs one
        // handler for both.
        store->failing = true;
        QVERIFY_THROWS_EXCEPTION(platform::SecureStorageError,
                                 awaitTask(TokenStorage::create(store)));
        QVERIFY_THROWS_EXCEPTION(platform::SecureStorageError,
                                 awaitTask(TokenStorage::create(nullptr)));

        store->failing = false;
        store->locked = true;
        auto waiting = awaitTask(TokenStorage::create(store));
        QVERIFY(waiting);
        // The locked store does not stop creation, but the read reports its error. It must not be
        // noted as a missing token: the read after unlocking still has to find "kept".
        QVERIFY_THROWS_EXCEPTION(platform::SecureStorageError,
                                 awaitTask(waiting->readAccessToken()));
        store->locked = false;
        QCOMPARE(awaitTask(waiting->readAccessToken()), QStringLiteral("kept"));
    }

    // Creation asks for the three entries at once, and start-up then reads them without the
    // keyring; only an unreadable access token fails it.
    void createReadsEveryEntryInOneRound() {
        auto store = std::make_shared<test::FakeSecureStorage>();
        store->values = {{QStringLiteral("veltro_access_token"), QStringLiteral("a1")},
                         {QStringLiteral("veltro_refresh_token"), QStringLiteral("r1")},
                         {QStringLiteral("veltro_profile"), QStringLiteral("p1")}};
        // The delay keeps every read open long enough to overlap the others. Reads made one after
        // another would reach a peak of 1 instead of 3.
        store->readDelay = std::chrono::milliseconds(20);
        auto storage = awaitTask(TokenStorage::create(store));
        QCOMPARE(store->mostReadsInFlight, 3);
        // From here on any further visit to the store would throw, so the three answers below
        // prove that creation kept them all.
        store->failing = true;
        QCOMPARE(awaitTask(storage->readAccessToken()), QStringLiteral("a1"));
        QCOMPARE(awaitTask(storage->readRefreshToken()), QStringLiteral("r1"));
        QCOMPARE(awaitTask(storage->readProfileJson()), QStringLiteral("p1"));
        // One read for each key, counted over creation and the later calls together.
        for (const QString& key : store->values.keys()) QCOMPARE(store->readsOf.value(key), 1);
    }

    void createOutlivesAnUnreadableSecondEntry() {
        auto store = std::make_shared<test::FakeSecureStorage>();
        // No access token is stored at this point; a missing one does not prevent creation.
        store->values.insert(QStringLiteral("veltro_refresh_token"), QStringLiteral("r1"));
        // Fails the read of this one key, whereas the failing flag used elsewhere affects the
        // store as a whole.
        store->failingReads = {QStringLiteral("veltro_refresh_token")};
        auto storage = awaitTask(TokenStorage::create(store));
        // Not remembered as missing: asked again, and the error reaches the reader.
        QVERIFY_THROWS_EXCEPTION(platform::SecureStorageError,
                                 awaitTask(storage->readRefreshToken()));
        store->failingReads.clear();
        QCOMPARE(awaitTask(storage->readRefreshToken()), QStringLiteral("r1"));

        // An access token that cannot be read yet is asked for again as well.
        store->values.insert(QStringLiteral("veltro_access_token"), QStringLiteral("a1"));
        store->failingReads = {QStringLiteral("veltro_access_token")};
        // Creation still returns a storage although the read of the access token fails; the error
        // shows up at the reader's own call below.
        auto later = awaitTask(TokenStorage::create(store));
        QVERIFY_THROWS_EXCEPTION(platform::SecureStorageError, awaitTask(later->readAccessToken()));
        store->failingReads.clear();
        QCOMPARE(awaitTask(later->readAccessToken()), QStringLiteral("a1"));
    }

    // A read answered after a write that ended meanwhile must not bring the old value back.
    void aSlowReadDoesNotUndoALaterWrite() {
        auto storage = make(QStringLiteral("secure"));
        // Written straight to the store, past the storage under test, so that the storage has
        // nothing in memory and must really read.
        awaitTask(m_store->write(QStringLiteral("veltro_refresh_token"), QStringLiteral("old")));
        m_store->readDelay = std::chrono::milliseconds(50);
        // A QCoro task starts running when it is called, so the read is already under way, held up
        // by the delay, when the write below begins.
        QCoro::Task<std::optional<QString>> slowRead = storage->readRefreshToken();
        awaitTask(storage->writeTokens(QStringLiteral("a2"), QStringLiteral("new")));
        // The slow read may still return the value it found, since it was asked for before the
        // write. What it must not do is put "old" into memory over "new".
        QCOMPARE(awaitTask(std::move(slowRead)), QStringLiteral("old"));
        // Forces the last answer to come from memory, which is where a late overwrite would show.
        m_store->failing = true;
        QCOMPARE(awaitTask(storage->readRefreshToken()), QStringLiteral("new"));
    }
};

QTEST_GUILESS_MAIN(TestTokenStorage)
#include "test_token_storage.moc"
