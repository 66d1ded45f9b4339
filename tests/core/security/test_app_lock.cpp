/*
 * Runs the app lock controller against a fake biometric plug-in and a fake secure storage, with
 * the adapters between them being the real ones. A fixture builds that chain, and the tests then
 * change the fakes' flags, await the controller's tasks and check state, stored value, signal
 * count and number of prompts. Two things are kept apart throughout: whether the lock is enabled,
 * which is a stored choice, and whether it is currently locked. The last tests leave the
 * controller object out and look at how the stored choice is read at start-up.
 */
#include "await_task.h"
#include "core/security/app_lock_controller.h"
#include "core/security/local_auth_biometric.h"
#include "core/security/secure_app_lock_store.h"
#include "fake_biometrics.h"
#include "fake_secure_storage.h"

#include <QSignalSpy>
#include <QTest>

using namespace veltro;
using test::awaitTask;

namespace {

// Holds both ends of the chain, so a test can change a fake after construction and the
// controller's next call sees it. The controller is declared last and is therefore destroyed
// first, before the objects it was given.
struct Fixture {
    explicit Fixture(bool available, bool accept = true, bool initiallyEnabled = false)
        : plugin(std::make_shared<test::FakeBiometrics>()),
          storage(std::make_shared<test::FakeSecureStorage>()) {
        plugin->available = available;
        plugin->accept = accept;
        auth = std::make_shared<LocalAuthBiometric>(plugin);
        store = std::make_shared<SecureAppLockStore>(storage);
        // The initial choice is passed in and not looked up in the store, so a test can begin
        // enabled while the storage is still empty.
        controller = std::make_unique<AppLockController>(auth, store, initiallyEnabled);
    }
    std::shared_ptr<test::FakeBiometrics> plugin;
    std::shared_ptr<test::FakeSecureStorage> storage;
    std::shared_ptr<LocalAuthBiometric> auth;
    std::shared_ptr<SecureAppLockStore> store;
    std::unique_ptr<AppLockController> controller;
};

// Taken from the store's own constant, so the tests inspect the very entry the store uses.
const QString lockKey = QString::fromLatin1(SecureAppLockStore::key);

}  // namespace

class TestAppLock : public QObject {
    Q_OBJECT
private slots:
    void stateHasItsTextForm() {
        QCOMPARE(toString(AppLockState::locked), QStringLiteral("AppLockState.locked"));
        QCOMPARE(toString(AppLockState::unlocked), QStringLiteral("AppLockState.unlocked"));
    }

    // The plug-in of this platform: no verification, so the lock can never be switched on.
    void unavailableBiometricsNeverEnableTheLock() {
        Fixture f(/*available=*/false);
        QSignalSpy states(f.controller.get(), &AppLockController::stateChanged);

        QCOMPARE(awaitTask(f.controller->isSupported()), false);
        // The result of setEnabled() is the choice in force afterwards, not a success flag: a
        // refused switch-on gives false, and so does a switch-off that worked.
        QCOMPARE(awaitTask(f.controller->setEnabled(true)), false);
        QCOMPARE(f.controller->enabled(), false);
        QVERIFY(!f.storage->values.contains(lockKey));
        QCOMPARE(f.plugin->authenticateCalls, 0);  // no prompt where nothing can answer

        // With the choice off, lock() does nothing and emits nothing.
        f.controller->lock();
        QVERIFY(f.controller->state() == AppLockState::unlocked);
        QCOMPARE(states.count(), 0);
    }

    void switchingOnTakesOneVerificationAndIsStored() {
        Fixture f(/*available=*/true, /*accept=*/true);
        QSignalSpy enabled(f.controller.get(), &AppLockController::enabledChanged);

        QCOMPARE(awaitTask(f.controller->setEnabled(true)), true);
        QCOMPARE(f.plugin->authenticateCalls, 1);
        QCOMPARE(f.storage->values.value(lockKey), QStringLiteral("1"));
        QCOMPARE(enabled.count(), 1);
        // Switching on does not lock at once; that takes a later call of lock().
        QVERIFY(f.controller->state() == AppLockState::unlocked);

        // Already on: no second prompt.
        QCOMPARE(awaitTask(f.controller->setEnabled(true)), true);
        QCOMPARE(f.plugin->authenticateCalls, 1);
    }

    void refusedVerificationChangesNothing() {
        Fixture f(/*available=*/true, /*accept=*/false);
        QCOMPARE(awaitTask(f.controller->setEnabled(true)), false);
        QVERIFY(!f.storage->values.contains(lockKey));
        // A second look at the refusal: had the choice been turned on in memory alone, this call
        // would lock.
        f.controller->lock();
        QVERIFY(f.controller->state() == AppLockState::unlocked);
    }

    void lockAndUnlock() {
        Fixture f(/*available=*/true, /*accept=*/true, /*initiallyEnabled=*/true);
        // A controller that starts enabled starts locked, before any call of lock().
        QVERIFY(f.controller->state() == AppLockState::locked);
        QSignalSpy states(f.controller.get(), &AppLockController::stateChanged);

        f.controller->lock();  // already locked: nobody hears of it
        QCOMPARE(states.count(), 0);

        f.plugin->accept = false;
        QCOMPARE(awaitTask(f.controller->unlock()), false);
        QVERIFY(f.controller->state() == AppLockState::locked);

        f.plugin->accept = true;
        QCOMPARE(awaitTask(f.controller->unlock()), true);
        QVERIFY(f.controller->state() == AppLockState::unlocked);
        // One signal for the whole sequence: the refused unlock() emitted nothing, the accepted
        // one emitted once.
        QCOMPARE(states.count(), 1);

        // Prompts are compared with a count taken here, since the two unlock attempts above have
        // already asked.
        const int prompts = f.plugin->authenticateCalls;
        QCOMPARE(awaitTask(f.controller->unlock()), true);  // unlocked: no prompt
        QCOMPARE(f.plugin->authenticateCalls, prompts);

        f.controller->lock();
        QVERIFY(f.controller->state() == AppLockState::locked);
    }

    void switchingOffWhileLockedDeletesTheKeyAndUnlocks() {
        Fixture f(/*available=*/true, /*accept=*/true, /*initiallyEnabled=*/true);
        // The fixture passes the enabled flag without writing it, so the entry is put in by hand
        // to have something to delete.
        f.storage->values.insert(lockKey, QStringLiteral("1"));
        const int prompts = f.plugin->authenticateCalls;

        QCOMPARE(awaitTask(f.controller->setEnabled(false)), false);
        QVERIFY(!f.storage->values.contains(lockKey));
        // Switching off must also open a closed lock, and the next check shows that it does so
        // without a prompt.
        QVERIFY(f.controller->state() == AppLockState::unlocked);
        QCOMPARE(f.plugin->authenticateCalls, prompts);
        f.controller->lock();
        QVERIFY(f.controller->state() == AppLockState::unlocked);
    }

    // The stored column is optional so that a missing entry differs from an empty one. Exactly "1"
    // counts as on; "true" does not. The last row holds a valid "1" behind a failing storage and
    // must read as off.
    void storedValue_data() {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<bool>("failing");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("one") << std::optional<QString>(QStringLiteral("1")) << false << true;
        QTest::newRow("true text")
            << std::optional<QString>(QStringLiteral("true")) << false << false;
        QTest::newRow("zero") << std::optional<QString>(QStringLiteral("0")) << false << false;
        QTest::newRow("absent") << std::optional<QString>() << false << false;
        QTest::newRow("unreadable") << std::optional<QString>(QStringLiteral("1")) << true << false;
    }
    void storedValue() {
        QFETCH(std::optional<QString>, stored);
        QFETCH(bool, failing);
        QFETCH(bool, enabled);
        auto storage = std::make_shared<test::FakeSecureStorage>();
        if (stored) storage->values.insert(lockKey, *stored);
        storage->failing = failing;
        SecureAppLockStore store(storage);
        QCOMPARE(awaitTask(store.isEnabled()), enabled);
        awaitTask(store.setEnabled(true));  // a failing store is ignored, never thrown
    }

    // The start-up value needs both a stored "1" and biometrics that are available. The same entry
    // gives false at first and true once the plug-in's flag is set, with no new write in between.
    void startUpIgnoresAChoiceThatCannotBeHonoured() {
        auto storage = std::make_shared<test::FakeSecureStorage>();
        storage->values.insert(lockKey, QStringLiteral("1"));
        SecureAppLockStore store(storage);
        auto plugin = std::make_shared<test::FakeBiometrics>();
        LocalAuthBiometric auth(plugin);

        QCOMPARE(awaitTask(AppLockController::initiallyEnabled(store, auth)), false);
        QCOMPARE(storage->values.value(lockKey), QStringLiteral("1"));  // kept for a later reader
        plugin->available = true;
        QCOMPARE(awaitTask(AppLockController::initiallyEnabled(store, auth)), true);
    }
};

QTEST_GUILESS_MAIN(TestAppLock)
#include "test_app_lock.moc"
