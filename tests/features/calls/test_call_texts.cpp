// The texts of the call screen and of call records: elapsed time, the record's line and when it
// shows as missed.
#include "features/calls/ui/call_record_state.h"
#include "features/calls/ui/call_screen_state.h"

#include <QTest>

using namespace veltro;
using namespace std::chrono_literals;

// Table-driven tests of the text helpers behind the call screen and call records. Each slot ending
// in _data declares typed columns and fills rows, and Qt Test runs the slot of the same base name
// once per row, which fetches the columns by name and compares the static helpers' results. No
// window or call object is built.
class TestCallTexts : public QObject {
    Q_OBJECT
private slots:
    void elapsedTime_data() {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("start") << qint64(0) << "00:00";
        QTest::newRow("under a second") << qint64(999) << "00:00";
        // Partial seconds are dropped, not rounded, and both parts are padded to two digits: 9 *
        // 60000 + 5000 = 545000 ms gives "09:05".
        QTest::newRow("minutes and seconds") << qint64(9 * 60000 + 5000) << "09:05";
        QTest::newRow("over an hour") << qint64(65 * 60000 + 7000) << "65:07";
        QTest::newRow("over a hundred minutes") << qint64(100 * 60000) << "100:00";
    }
    void elapsedTime() {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(CallScreenState::elapsedText(std::chrono::milliseconds(ms)), text);
    }

    void recordLine_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<qint64>("durationMs");
        QTest::addColumn<bool>("own");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("alert");
        QTest::newRow("own talked")
            << "ended" << qint64(59999) << true << "Исходящий звонок · 00:59" << false;
        // Minutes do not roll over into hours: 3723000 ms is 3723 s, or 62 * 60 + 3, hence
        // "62:03".
        QTest::newRow("theirs talked")
            << "ended" << qint64(3723000) << false << "Входящий звонок · 62:03" << false;
        QTest::newRow("ended, no duration")
            << "ended" << qint64(0) << true << "Исходящий звонок" << false;
        QTest::newRow("theirs missed")
            << "missed" << qint64(0) << false << "Пропущенный звонок" << true;
        QTest::newRow("own missed")
            << "missed" << qint64(0) << true << "Отменённый звонок" << false;
        QTest::newRow("theirs canceled")
            << "canceled" << qint64(0) << false << "Пропущенный звонок" << true;
        // An unrecognised status takes the missed wording and drops the 5000 ms duration, yet
        // raises no alert, so text and alert must be checked separately.
        QTest::newRow("unknown status")
            << "odd" << qint64(5000) << false << "Пропущенный звонок" << false;
    }
    void recordLine() {
        QFETCH(QString, status);
        QFETCH(qint64, durationMs);
        QFETCH(bool, own);
        QFETCH(QString, text);
        QFETCH(bool, alert);
        QCOMPARE(CallRecordState::textFor(status, durationMs, own), text);
        QCOMPARE(CallRecordState::alertFor(status, own), alert);
    }
};

QTEST_GUILESS_MAIN(TestCallTexts)
#include "test_call_texts.moc"
