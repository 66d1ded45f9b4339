// The one way a screen runs a submission: a second tap while busy is ignored, the outcome is
// written only while the screen is shown, and a dialog may keep its button disabled on success.
#include "core/api/one_shot.h"
#include "core/ui/submitting_state.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <stdexcept>

using namespace veltro;

namespace {

// A screen with one submission whose work ends when the test says so.
class Screen : public SubmittingState {
public:
    std::shared_ptr<OneShot> release = std::make_shared<OneShot>();
    bool fail = false;
    bool keepBusyOnSuccess = false;
    // Kept apart from the screen, so that they can be read after it is gone.
    struct Record {
        int started = 0;
        bool workEnded = false;
        QList<bool> finished;
        int afterSuccess = 0;
    };
    std::shared_ptr<Record> record = std::make_shared<Record>();

    bool submit() {
        return startSubmission(
            {.work = [record = record, release = release, fail = fail]() -> QCoro::Task<void> {
                 ++record->started;
                 return waitThenEnd(record, release, fail);
             },
             .errorText = [](std::exception_ptr) { return QStringLiteral("не вышло"); },
             .finished = [record = record](bool succeeded) { record->finished.append(succeeded); },
             .keepBusyOnSuccess = keepBusyOnSuccess,
             .afterSuccess = [record = record] { ++record->afterSuccess; }});
    }

private:
    static QCoro::Task<void> waitThenEnd(std::shared_ptr<Record> record,
                                         std::shared_ptr<OneShot> release, bool fail) {
        co_await release->wait();
        record->workEnded = true;
        if (fail) throw std::runtime_error("refused");
    }
};

}  // namespace

class TestSubmittingState : public QObject {
    Q_OBJECT
private slots:
    void aSecondTapWhileBusyIsIgnored() {
        Screen screen;
        QVERIFY(screen.submit());
        QVERIFY(screen.busy());
        QVERIFY(!screen.submit());
        QCOMPARE(screen.record->started, 1);
        screen.release->finish();
        QTRY_VERIFY(!screen.busy());
        QCOMPARE(screen.record->finished, QList<bool>{true});
        QVERIFY(screen.submit());  // free again once the first one ended
        QCOMPARE(screen.record->started, 2);
    }

    void theOutcomeIsWrittenOnce_data() {
        QTest::addColumn<bool>("fail");
        QTest::addColumn<bool>("keepBusyOnSuccess");
        QTest::addColumn<bool>("busyAfter");
        QTest::addColumn<QString>("errorAfter");
        QTest::addColumn<int>("afterSuccessCalls");
        QTest::newRow("success") << false << false << false << "" << 1;
        QTest::newRow("failure") << true << false << false << "не вышло" << 0;
        QTest::newRow("dialog success keeps busy") << false << true << true << "" << 1;
        QTest::newRow("dialog failure frees the button")
            << true << true << false << "не вышло" << 0;
    }
    void theOutcomeIsWrittenOnce() {
        QFETCH(bool, fail);
        QFETCH(bool, keepBusyOnSuccess);
        QFETCH(bool, busyAfter);
        QFETCH(QString, errorAfter);
        QFETCH(int, afterSuccessCalls);
        Screen screen;
        screen.fail = fail;
        screen.keepBusyOnSuccess = keepBusyOnSuccess;
        QSignalSpy errors(&screen, &SubmittingState::errorChanged);
        screen.submit();
        screen.release->finish();
        QTRY_COMPARE(screen.record->finished.size(), 1);
        QCOMPARE(screen.record->finished.first(), !fail);
        QCOMPARE(screen.busy(), busyAfter);
        QCOMPARE(screen.error(), errorAfter);
        QCOMPARE(errors.count(), errorAfter.isEmpty() ? 0 : 1);
        QCOMPARE(screen.record->afterSuccess, afterSuccessCalls);
    }

    void aNewSubmissionClearsTheLastError() {
        Screen screen;
        screen.fail = true;
        screen.submit();
        screen.release->finish();
        QTRY_COMPARE(screen.error(), QStringLiteral("не вышло"));
        screen.release = std::make_shared<OneShot>();
        screen.submit();
        QVERIFY(screen.error().isEmpty());
    }

    void aScreenGoneMeanwhileGetsNothing_data() {
        QTest::addColumn<bool>("fail");
        QTest::newRow("success") << false;
        QTest::newRow("failure") << true;
    }
    void aScreenGoneMeanwhileGetsNothing() {
        QFETCH(bool, fail);
        auto screen = std::make_unique<Screen>();
        screen->fail = fail;
        const auto release = screen->release;
        const auto record = screen->record;
        screen->submit();
        screen.reset();
        release->finish();
        QTRY_VERIFY(record->workEnded);
        QVERIFY(record->finished.isEmpty());
        // What outlives the screen still hears of a success.
        QCOMPARE(record->afterSuccess, fail ? 0 : 1);
    }

    // The outcome is the work's, not its text: a failure the screen has no words for (the
    // server's message may be empty) still ends as a failure.
    void workThatFailsAtOnceEndsTheSubmission_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("with a text") << "сломано";
        QTest::newRow("without a text") << "";
    }
    void workThatFailsAtOnceEndsTheSubmission() {
        QFETCH(QString, text);
        class Broken : public SubmittingState {
        public:
            QList<bool> finished;
            void submit(const QString& text) {
                startSubmission(
                    {.work = []() -> QCoro::Task<void> { throw std::logic_error("no service"); },
                     .errorText = [text](std::exception_ptr) { return text; },
                     .finished = [this](bool succeeded) { finished.append(succeeded); }});
            }
        } screen;
        screen.submit(text);
        QVERIFY(!screen.busy());
        QCOMPARE(screen.error(), text);
        QCOMPARE(screen.finished, QList<bool>{false});
    }
};

QTEST_GUILESS_MAIN(TestSubmittingState)
#include "test_submitting_state.moc"
