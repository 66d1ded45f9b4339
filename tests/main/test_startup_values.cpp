// Start-up reads each value with its own fallback: whatever fails, the application gets a value
// and the step's debug line.
#include "core/desktop/close_to_tray_pref.h"
#include "core/desktop/dnd_pref.h"
#include "core/security/local_auth_biometric.h"
#include "core/security/secure_app_lock_store.h"
#include "core/storage/in_memory_token_storage.h"
#include "features/chats/data/local/guarded_local_store.h"
#include "features/chats/data/local/in_memory_store.h"
#include "main/startup_values.h"

#include "await_task.h"
#include "fake_biometrics.h"
#include "fake_preferences.h"
#include "fake_secure_storage.h"
#include "log_capture.h"

#include <QTemporaryDir>
#include <QTest>

using namespace veltro;

namespace {

// The one source that fails in a run. With damagedDatabase the store still opens, but reports that
// the old file was moved aside.
enum class Failure { none, keyring, database, damagedDatabase, preferences };

// Sources for one start-up, with stored values chosen to differ from the fallbacks: dark against
// the system theme, close-to-tray false against true, do-not-disturb and the tray hint true
// against false. A check can thus tell a value that was read from one that was filled in.
struct Setup {
    std::shared_ptr<test::FakeSecureStorage> secure = std::make_shared<test::FakeSecureStorage>();
    test::FakePreferences preferences;
    std::shared_ptr<test::FakeBiometrics> biometrics = std::make_shared<test::FakeBiometrics>();
    LocalStore* openedStore = nullptr;

    Setup() {
        preferences.values.insert(kThemeModeKey, QStringLiteral("dark"));
        preferences.values.insert(kCloseToTrayKey, false);
        preferences.values.insert(kDndKey, true);
        preferences.values.insert(kTrayHintShownKey, true);
        secure->values.insert(SecureAppLockStore::key, QStringLiteral("1"));
        biometrics->available = true;
    }

    // Switches on the chosen failure, builds the sources and runs the whole preparation to its
    // end. The local sources object therefore outlives the coroutines that use it.
    StartupValues run(Failure failure) {
        secure->failing = failure == Failure::keyring;
        preferences.failing = failure == Failure::preferences;
        StartupSources sources;
        sources.secureStorage = secure;
        sources.preferences = &preferences;
        sources.biometrics = std::make_shared<LocalAuthBiometric>(biometrics);
        const bool storeFails = failure == Failure::database;
        const bool damaged = failure == Failure::damagedDatabase;
        // The co_return makes this lambda a coroutine, so the exception thrown for a failing
        // database is kept in the task and reaches whoever awaits it, not the code that makes the
        // call. The two flags are captured by value.
        sources.openStore = [this, storeFails,
                             damaged](std::function<void(const QString&)> movedAside)
            -> QCoro::Task<std::unique_ptr<LocalStore>> {
            if (storeFails) throw std::runtime_error("unable to open database file");
            // Reported before the store is handed over; opening then goes on as usual, so this
            // case ends with a persistent store and a notice.
            if (damaged) movedAside(QStringLiteral("veltro_chats.sqlite.corrupt-20260101-000000"));
            auto store = std::make_unique<InMemoryStore>();
            openedStore = store.get();
            co_return store;
        };
        return test::awaitTask(prepareStartupValues(sources));
    }
};

}  // namespace

// QtTest keeps the column's values in QVariant, which needs the enum known as a metatype. The
// macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Failure)

class TestStartupValues : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs this once before the first test function, so the variable is set for every
    // start-up in this program.
    void initTestCase() {
        // The start-at-login host looks for its entry under the configuration folder.
        QVERIFY(m_config.isValid());
        // The folder is new and empty, so there is no start-at-login entry to find and autostart
        // reads as false.
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
    }

    void eachFailureFallsBackWithItsLine_data() {
        QTest::addColumn<Failure>("failure");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("nothing fails") << Failure::none << QStringList();
        // The expected line stops after the colon because the check looks for a contained text;
        // the reason that follows is left open.
        QTest::newRow("keyring unreadable")
            << Failure::keyring
            << QStringList{"TokenStorage.create failed, fallback to in-memory: "};
        QTest::newRow("database unopenable")
            << Failure::database
            << QStringList{
                   "createLocalStore failed, fallback to in-memory: unable to open database file"};
        QTest::newRow("database damaged and replaced") << Failure::damagedDatabase << QStringList();
        // Four preferences are read separately, and each must write its own line: one failure must
        // not keep the next from being tried.
        QTest::newRow("preferences unreadable")
            << Failure::preferences
            << QStringList{"loadThemeMode failed, fallback to system: preferences unavailable",
                           "loadCloseToTrayPref failed, fallback to true: preferences unavailable",
                           "loadDndPref failed, fallback to false: preferences unavailable",
                           "trayHintShown failed, fallback to false: preferences unavailable"};
    }

    void eachFailureFallsBackWithItsLine() {
        QFETCH(Failure, failure);
        QFETCH(QStringList, lines);
        Setup setup;
        test::LogCapture log;
        const StartupValues values = setup.run(failure);

        for (const auto& line : lines) QVERIFY2(log.contains(line), qPrintable(line));
        // With nothing to expect, the log must hold no fallback line at all, which also covers the
        // replaced database.
        if (lines.isEmpty()) QVERIFY(!log.contains("fallback to"));

        QVERIFY(values.tokenStorage);
        // The in-memory token storage may appear only when the keyring fails; in the other rows
        // its presence would mean a session that is lost on exit.
        QCOMPARE(dynamic_cast<InMemoryTokenStorage*>(values.tokenStorage.get()) != nullptr,
                 failure == Failure::keyring);
        auto* store = dynamic_cast<GuardedLocalStore*>(values.localStore.get());
        QVERIFY(store);
        // The guarded store is there in each row; only persistent() tells whether it fell back to
        // memory. A replaced database still counts as persistent.
        QCOMPARE(store->persistent(), failure != Failure::database);
        // Only the replaced file is news for the user; the other fallbacks are the debug line's.
        QCOMPARE(values.notices.size(), failure == Failure::damagedDatabase ? 1 : 0);
        if (!values.notices.isEmpty())
            QVERIFY(values.notices[0].contains(QStringLiteral("повреждён")));

        const bool prefsRead = failure != Failure::preferences;
        QCOMPARE(values.themeMode, prefsRead ? ThemeMode::Dark : ThemeMode::System);
        // The stored value is false and the fallback true, so this flag is the opposite of
        // prefsRead, while the two below are stored as true and fall back to false.
        QCOMPARE(values.closeToTray, !prefsRead);
        QCOMPARE(values.doNotDisturb, prefsRead);
        QCOMPARE(values.trayHintShown, prefsRead);
        QVERIFY(values.autostartHost);
        QCOMPARE(values.autostart, false);
        // The lock's choice lives in the keyring: unreadable means not locked.
        QCOMPARE(values.appLockEnabled, failure != Failure::keyring);
    }

    void theKeyringIsAskedForTheLockWithTheSession() {
        // Each keyring read is a round trip to another process: the lock's choice is asked for
        // while the session's entries are, not after them.
        Setup setup;
        // The delay keeps each read open long enough for the others to overlap with it; without it
        // the reads could end one by one and the peak would show nothing.
        setup.secure->readDelay = std::chrono::milliseconds(20);
        const StartupValues values = setup.run(Failure::none);
        QCOMPARE(setup.secure->readsOf.value(SecureAppLockStore::key), 1);
        // readsOf has one entry per key, so equality means that the reads of the different keys
        // were in flight together. If the lock's key were read after the others, the peak would
        // stay below the number of keys.
        QCOMPARE(setup.secure->mostReadsInFlight, setup.secure->readsOf.size());
        QVERIFY(values.appLockEnabled);
    }

    // The test never initialises the store itself: after a failed opening, the preparation must
    // hand over one that already answers reads and keeps writes.
    void theFallbackStoreIsReadyToUse() {
        Setup setup;
        const StartupValues values = setup.run(Failure::database);
        QVERIFY(!dynamic_cast<GuardedLocalStore&>(*values.localStore).persistent());
        QCOMPARE(test::awaitTask(values.localStore->getChats()).size(), 0);
        // Reading the draft back shows that the fallback really stores it, rather than accepting
        // the write and dropping it.
        test::awaitTask(
            values.localStore->setDraft(QStringLiteral("c1"), QStringLiteral("kept in memory")));
        QCOMPARE(test::awaitTask(values.localStore->getDrafts()).size(), 1);
    }

private:
    // Removed from the disk together with the test object, so it lasts through all the test
    // functions.
    QTemporaryDir m_config;
};

QTEST_GUILESS_MAIN(TestStartupValues)
#include "test_startup_values.moc"
