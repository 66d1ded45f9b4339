// A coroutine that outlives its owner sees it gone after the wait, and only then.
#include "core/api/one_shot.h"
#include "core/async/owner_guard.h"
#include "core/async/start_detached.h"

#include <QTest>

#include <memory>

using namespace veltro;

namespace {

// The start values keep a check from passing by accident: `goneBefore` is true until the coroutine
// writes it, and an empty `goneAfter` means that the wait has not ended yet.
struct Seen {
    bool goneBefore = true;
    std::optional<bool> goneAfter;
};

// The shared pointers are taken by value so that the coroutine frame keeps both objects alive
// across the wait. The owner stays a raw pointer because the test may delete it meanwhile.
QCoro::Task<void> waitOnBehalfOf(QObject* owner, std::shared_ptr<OneShot> release,
                                 std::shared_ptr<Seen> seen) {
    const OwnerGuard guard(owner);
    seen->goneBefore = guard.gone();
    co_await release->wait();
    seen->goneAfter = guard.gone();
}

}  // namespace

class TestOwnerGuard : public QObject {
    Q_OBJECT
private slots:
    void theGuardSeesWhetherTheOwnerOutlivedTheWait_data() {
        QTest::addColumn<bool>("deleteOwner");
        QTest::newRow("owner kept") << false;
        QTest::newRow("owner deleted while waiting") << true;
    }
    void theGuardSeesWhetherTheOwnerOutlivedTheWait() {
        QFETCH(bool, deleteOwner);
        auto owner = std::make_unique<QObject>();
        auto release = std::make_shared<OneShot>();
        auto seen = std::make_shared<Seen>();
        startDetached(waitOnBehalfOf(owner.get(), release, seen));
        // This holds only if the coroutine has already run up to its wait inside startDetached.
        QVERIFY(!seen->goneBefore);
        // The owner must go before finish(), while the coroutine is still suspended.
        if (deleteOwner) owner.reset();
        release->finish();
        QTRY_VERIFY(seen->goneAfter.has_value());
        QCOMPARE(*seen->goneAfter, deleteOwner);
    }
};

QTEST_GUILESS_MAIN(TestOwnerGuard)
#include "test_owner_guard.moc"
