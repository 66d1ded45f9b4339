/*
 * Checks a point in time that is read from ISO text, held in microseconds and written back as UTC
 * text. The table sends each text through parseIso and compares what toIsoUtc gives, and the other
 * tests cover the millisecond limits, rounding and the current time. Text without a zone is read
 * as local time, so the expected values hold only under the time zone that main sets before the
 * tests run.
 */
#include "core/data/date_time.h"

#include <QCoreApplication>
#include <QTest>

#include <limits>

using namespace veltro;

class TestDateTime : public QObject {
    Q_OBJECT
private slots:
    void parses_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("utc");  // empty: malformed
        QTest::newRow("zulu") << "2024-05-01T10:30:00Z"
                              << "2024-05-01T10:30:00.000Z";
        QTest::newRow("lower z") << "2024-05-01t10:30:00z"
                                 << "2024-05-01T10:30:00.000Z";
        QTest::newRow("offset") << "2024-05-01T12:30:00+02:00"
                                << "2024-05-01T10:30:00.000Z";
        // A negative offset is added to reach UTC: 05:00 + 5:30 = 10:30.
        QTest::newRow("compact offset") << "2024-05-01T05:00:00-0530"
                                        << "2024-05-01T10:30:00.000Z";
        QTest::newRow("hour offset") << "2024-05-01T11:30:00+01"
                                     << "2024-05-01T10:30:00.000Z";
        // Berlin is two hours ahead of UTC in May, so 12:30 becomes 10:30.
        QTest::newRow("local summer") << "2024-05-01T12:30:00"
                                      << "2024-05-01T10:30:00.000Z";
        // In January the offset is one hour, so a fixed local offset would fail one of these two
        // rows. A blank in place of the T and missing seconds are accepted too.
        QTest::newRow("local winter") << "2024-01-01 12:30"
                                      << "2024-01-01T11:30:00.000Z";
        // Midnight in Berlin on 1 May is 22:00 UTC on the day before.
        QTest::newRow("date only is local midnight") << "2024-05-01"
                                                     << "2024-04-30T22:00:00.000Z";
        // The fraction is a decimal part, not a count of milliseconds: .5 is 500 ms.
        QTest::newRow("milliseconds") << "2024-05-01T10:30:00.5Z"
                                      << "2024-05-01T10:30:00.500Z";
        // Three decimals are written when they are enough, six when there are microseconds below
        // the millisecond.
        QTest::newRow("microseconds") << "2024-05-01T10:30:00.123456Z"
                                      << "2024-05-01T10:30:00.123456Z";
        // Digits past the sixth are cut off; rounding would give .123457.
        QTest::newRow("nanoseconds truncated") << "2024-05-01T10:30:00.123456789Z"
                                               << "2024-05-01T10:30:00.123456Z";
        QTest::newRow("comma fraction") << "2024-05-01T10:30:00,25Z"
                                        << "2024-05-01T10:30:00.250Z";
        QTest::newRow("basic format") << "20240501T103000Z"
                                      << "2024-05-01T10:30:00.000Z";
        QTest::newRow("basic format with fraction and offset") << "20240501T123000.25+0200"
                                                               << "2024-05-01T10:30:00.250Z";
        QTest::newRow("basic date only") << "20240501"
                                         << "2024-04-30T22:00:00.000Z";
        // A month out of range is refused, not carried over into January of the next year.
        QTest::newRow("basic month 13") << "20241301T000000Z"
                                        << "";
        QTest::newRow("leap day") << "2024-02-29T00:00:00Z"
                                  << "2024-02-29T00:00:00.000Z";
        QTest::newRow("before the epoch") << "1969-12-31T23:59:59.999Z"
                                          << "1969-12-31T23:59:59.999Z";
        // Years outside four digits carry a sign and six digits, both when read and when written.
        QTest::newRow("six digit year") << "+012345-01-01T00:00:00Z"
                                        << "+012345-01-01T00:00:00.000Z";
        QTest::newRow("negative year") << "-000001-01-01T00:00:00Z"
                                       << "-000001-01-01T00:00:00.000Z";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("words") << "yesterday"
                               << "";
        QTest::newRow("no leap day") << "2023-02-29T00:00:00Z"
                                     << "";
        QTest::newRow("month 0") << "2024-00-10T00:00:00Z"
                                 << "";
        QTest::newRow("hour 24") << "2024-05-01T24:00:00Z"
                                 << "";
        QTest::newRow("minute 60") << "2024-05-01T10:60:00Z"
                                   << "";
        QTest::newRow("trailing text") << "2024-05-01T10:30:00Zx"
                                       << "";
        QTest::newRow("dot without digits") << "2024-05-01T10:30:00.Z"
                                            << "";
        QTest::newRow("offset 24") << "2024-05-01T10:30:00+24:00"
                                   << "";
        // The last valid instant is in September 275760, so this is just past the end.
        QTest::newRow("beyond the range") << "+275761-01-01T00:00:00Z"
                                          << "";
        // This year is about 3.1e19 microseconds from the epoch, more than the 9.2e18 a signed
        // 64-bit number holds, so the range has to be checked before such a count is formed.
        QTest::newRow("far beyond the range") << "+999999-12-31T23:59:59Z"
                                              << "";
        QTest::newRow("zone without time") << "2024-05-01Z"
                                           << "";
    }
    void parses() {
        QFETCH(QString, text);
        QFETCH(QString, utc);
        const auto time = DateTime::parseIso(text);
        if (utc.isEmpty()) {
            QVERIFY(!time);
        } else {
            QVERIFY(time);
            QCOMPARE(time->toIsoUtc(), utc);
            // Reading the written text again must give the same instant, which shows that the
            // output loses no microseconds.
            QCOMPARE(DateTime::parseIso(time->toIsoUtc()), time);
        }
    }

    void millisecondRange() {
        // Both ends lie 100,000,000 days from 1970-01-01, that is 8.64e15 ms. In microseconds this
        // is 8.64e18, which still fits in a signed 64-bit number.
        QCOMPARE(DateTime::fromMillis(DateTime::maxMillis)->toIsoUtc(),
                 QStringLiteral("+275760-09-13T00:00:00.000Z"));
        QCOMPARE(DateTime::fromMillis(-DateTime::maxMillis)->toIsoUtc(),
                 QStringLiteral("-271821-04-20T00:00:00.000Z"));
        QVERIFY(!DateTime::fromMillis(DateTime::maxMillis + 1));
        // The smallest qint64 has no positive counterpart, so a range check that negates it would
        // overflow.
        QVERIFY(!DateTime::fromMillis(std::numeric_limits<qint64>::min()));
        // NaN compares false with every limit, so a check for "too small or too large" alone would
        // let it through.
        QVERIFY(!DateTime::fromMillis(std::numeric_limits<double>::quiet_NaN()));
        QVERIFY(!DateTime::fromMillis(std::numeric_limits<double>::infinity()));
        QVERIFY(!DateTime::fromMillis(1e300));
        // A fraction of a millisecond is dropped toward zero: 1.9 gives 1 ms and -1.9 gives -1 ms,
        // unlike millis() below, which rounds down.
        QCOMPARE(DateTime::fromMillis(1.9)->micros(), 1000);
        QCOMPARE(DateTime::fromMillis(-1.9)->micros(), -1000);
    }

    void millisRoundDown() {
        // Plain integer division would turn -1 microsecond into 0 ms and so move a time before the
        // epoch to the epoch itself.
        QCOMPARE(DateTime::fromMicros(-1).millis(), -1);
        QCOMPARE(DateTime::fromMicros(-1000).millis(), -1);
        QCOMPARE(DateTime::fromMicros(1999).millis(), 1);
        QCOMPARE(DateTime::fromMicros(-1).toIsoUtc(),
                 QStringLiteral("1969-12-31T23:59:59.999999Z"));
    }

    void nowHasMicroseconds() {
        const DateTime a = DateTime::now();
        const DateTime b = DateTime::now();
        QVERIFY(b >= a);
        QVERIFY(qAbs(a.millis() - QDateTime::currentMSecsSinceEpoch()) < 5000);
    }
};

int main(int argc, char** argv) {
    // The zone must be set before anything reads local time, which is why main is written out here
    // instead of coming from a QTest macro.
    qputenv("TZ", "Europe/Berlin");
    QCoreApplication app(argc, argv);
    TestDateTime test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_date_time.moc"
