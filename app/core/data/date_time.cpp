/*
 * Keeps an instant as microseconds since 1970 in UTC and converts it to and from milliseconds,
 * QDateTime and ISO 8601 text. Writing splits the count into days and time of day, then turns the
 * days into a calendar date; parsing goes the opposite way and subtracts the zone's offset. Text
 * without a zone is read as local time. Divisions that may meet instants before 1970 round down,
 * so the remainders stay non-negative.
 */
#include "core/data/date_time.h"

#include <QTimeZone>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace veltro {

namespace {

constexpr qint64 microsPerMilli = 1000;
constexpr qint64 microsPerSecond = 1000 * 1000;
constexpr qint64 secondsPerDay = 86400;

// Rounds toward minus infinity, where plain division rounds toward zero: -1 by 1000 gives -1, not
// 0. For a positive divisor the remainder a - q * b is then never negative.
qint64 floorDiv(qint64 a, qint64 b) {
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Days since 1970-01-01 of a proleptic Gregorian date (year 0 is 1 BC).
qint64 daysFromCivil(qint64 y, unsigned m, unsigned d) {
    // Years are counted from March, so January and February belong to the year before and the leap
    // day comes last.
    y -= m <= 2;
    const qint64 era = floorDiv(y, 400);
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // March becomes month 0. The formula gives the days before each month: 0 for March, (153 + 2)
    // / 5 = 31 for April.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // A 400-year era has 146097 days, and 719468 moves day 0 from 1 March of year 0 to 1970-01-01.
    // For that date the era is 4, yoe 369 and doe 135080, so 584388 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<qint64>(doe) - 719468;
}

struct Civil {
    qint64 year;
    unsigned month;
    unsigned day;
};

// The inverse of daysFromCivil: day 0 gives era 4, doe 135080, yoe 369, doy 306 and mp 10, hence 1
// January 1970.
Civil civilFromDays(qint64 z) {
    z += 719468;
    const qint64 era = floorDiv(z, 146097);
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Leap days are taken out before dividing by 365. The last term matters on the era's final
    // day: 146096 becomes 145999 and yields year 399 instead of 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 y = static_cast<qint64>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {y + (m <= 2), m, d};
}

bool isLeap(qint64 y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

unsigned daysInMonth(qint64 y, unsigned m) {
    static constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month indexes the table, so callers must have checked that it is 1 to 12.
    return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

// Offset of local time from UTC, in seconds, at an instant given in seconds since the epoch.
qint64 localOffsetAt(qint64 secondsSinceEpoch) {
    // Far outside the ranges time zone rules know, the offset of the nearest known year serves.
    constexpr qint64 limit = 100'000LL * 365 * secondsPerDay;
    const qint64 clamped = std::clamp(secondsSinceEpoch, -limit, limit);
    return QDateTime::fromSecsSinceEpoch(clamped, Qt::UTC).toLocalTime().offsetFromUtc();
}

class IsoReader {
public:
    explicit IsoReader(QStringView text) : m_text(text) {}

    bool atEnd() const { return m_pos >= m_text.size(); }
    // The null character at the end matches no separator, so accept() needs no end check of its
    // own.
    QChar peek() const { return atEnd() ? QChar() : m_text[m_pos]; }
    bool accept(QChar c) {
        if (peek() != c) return false;
        ++m_pos;
        return true;
    }
    bool isDigit() const { return !atEnd() && peek() >= u'0' && peek() <= u'9'; }
    // Reads between `minDigits` and `maxDigits` digits.
    bool digits(int minDigits, int maxDigits, qint64& value) {
        // Digits read stay consumed even when there are too few, so a caller must give up on false
        // or test isDigit() first.
        value = 0;
        int n = 0;
        while (n < maxDigits && isDigit()) {
            value = value * 10 + (peek().unicode() - u'0');
            ++m_pos;
            ++n;
        }
        return n >= minDigits;
    }

private:
    QStringView m_text;
    qsizetype m_pos = 0;
};

}  // namespace

std::optional<DateTime> DateTime::fromMillis(qint64 millis) {
    if (millis > maxMillis || millis < -maxMillis) return std::nullopt;
    return DateTime(millis * microsPerMilli);
}

std::optional<DateTime> DateTime::fromMillis(double millis) {
    // NaN would pass both range comparisons below, so it has to be refused here.
    if (!std::isfinite(millis)) return std::nullopt;
    if (millis > static_cast<double>(maxMillis) || millis < -static_cast<double>(maxMillis)) {
        return std::nullopt;
    }
    // Drops the fraction toward zero: -1.5 becomes -1.
    return DateTime(static_cast<qint64>(std::trunc(millis)) * microsPerMilli);
}

DateTime DateTime::fromQDateTime(const QDateTime& value) {
    return DateTime(value.toMSecsSinceEpoch() * microsPerMilli);
}

DateTime DateTime::now() {
    // QDateTime has only milliseconds; the microseconds come from the system clock.
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return DateTime(std::chrono::duration_cast<std::chrono::microseconds>(since).count());
}

qint64 DateTime::millis() const {
    // Rounds down, so one microsecond before 1970 is millisecond -1.
    return floorDiv(m_micros, microsPerMilli);
}

QDateTime DateTime::toLocal() const {
    return QDateTime::fromMSecsSinceEpoch(millis(), Qt::LocalTime);
}

QString DateTime::toIsoUtc() const {
    // One microsecond before 1970 shows the split: seconds -1, fraction 999999, day -1 and second
    // of day 86399, written as 1969-12-31T23:59:59.999999Z.
    const qint64 seconds = floorDiv(m_micros, microsPerSecond);
    const qint64 fraction = m_micros - seconds * microsPerSecond;
    const qint64 days = floorDiv(seconds, secondsPerDay);
    const qint64 secondOfDay = seconds - days * secondsPerDay;
    const Civil date = civilFromDays(days);

    QString year;
    if (date.year >= 0 && date.year <= 9999) {
        year = QStringLiteral("%1").arg(date.year, 4, 10, QLatin1Char('0'));
    } else {
        // Years outside four digits get a sign and at least six digits, as in "+012024" or
        // "-000005".
        year = (date.year < 0 ? QStringLiteral("-") : QStringLiteral("+")) +
               QStringLiteral("%1").arg(std::abs(date.year), 6, 10, QLatin1Char('0'));
    }
    QString text = QStringLiteral("%1-%2-%3T%4:%5:%6.%7")
                       .arg(year)
                       .arg(date.month, 2, 10, QLatin1Char('0'))
                       .arg(date.day, 2, 10, QLatin1Char('0'))
                       .arg(secondOfDay / 3600, 2, 10, QLatin1Char('0'))
                       .arg(secondOfDay / 60 % 60, 2, 10, QLatin1Char('0'))
                       .arg(secondOfDay % 60, 2, 10, QLatin1Char('0'))
                       .arg(fraction / microsPerMilli, 3, 10, QLatin1Char('0'));
    // Microseconds are written only when they are not zero: ".120" but ".120005".
    if (fraction % microsPerMilli != 0) {
        text += QStringLiteral("%1").arg(fraction % microsPerMilli, 3, 10, QLatin1Char('0'));
    }
    text += QLatin1Char('Z');
    return text;
}

namespace {

// One reading of the text with the year taking exactly `yearDigits` digits.
std::optional<DateTime> parseIsoWithYearDigits(QStringView text, int yearDigits);

}  // namespace

std::optional<DateTime> DateTime::parseIso(QStringView text) {
    // The year may take four to six digits. In the basic format ("20240501T103000Z") nothing
    // separates it from the month, so the widest reading that parses as a whole wins, as a
    // grammar with backtracking would decide.
    for (int yearDigits = 6; yearDigits >= 4; --yearDigits) {
        // For "20240501T103000Z", six digits leave "T1" as the day and five leave "1T", so both
        // fail and four digits give 2024-05-01.
        if (auto time = parseIsoWithYearDigits(text, yearDigits)) return time;
    }
    return std::nullopt;
}

namespace {

std::optional<DateTime> parseIsoWithYearDigits(QStringView text, int yearDigits) {
    constexpr qint64 maxMillis = DateTime::maxMillis;
    IsoReader in(text);
    qint64 year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, micros = 0;

    bool negativeYear = false;
    const bool signedYear = in.peek() == u'+' || in.peek() == u'-';
    // Exactly one sign is consumed: the second accept() runs only when there was no minus.
    if (signedYear) negativeYear = in.accept(u'-') || !in.accept(u'+');
    if (!in.digits(yearDigits, yearDigits, year)) return std::nullopt;
    if (negativeYear) year = -year;
    // Each separator is optional by itself, which lets one path read both the basic and the
    // extended format.
    in.accept(u'-');
    if (!in.digits(2, 2, month)) return std::nullopt;
    in.accept(u'-');
    if (!in.digits(2, 2, day)) return std::nullopt;
    if (month < 1 || month > 12) return std::nullopt;
    if (day < 1 || day > daysInMonth(year, static_cast<unsigned>(month))) return std::nullopt;

    bool hasZone = false;
    qint64 offsetSeconds = 0;
    // A date alone is complete and means local midnight.
    if (in.accept(u'T') || in.accept(u't') || in.accept(u' ')) {
        if (!in.digits(2, 2, hour)) return std::nullopt;
        in.accept(u':');
        // Minutes and seconds may be left out and stay zero, as in "T10" or "T1030".
        if (in.isDigit()) {
            if (!in.digits(2, 2, minute)) return std::nullopt;
            in.accept(u':');
            if (in.isDigit()) {
                if (!in.digits(2, 2, second)) return std::nullopt;
                if (in.accept(u'.') || in.accept(u',')) {
                    if (!in.isDigit()) return std::nullopt;
                    qint64 digit = 0;
                    // Runs six times whatever the number of digits, which pads short fractions:
                    // ".5" becomes 500000.
                    for (int i = 0; i < 6; ++i) {
                        micros *= 10;
                        if (in.isDigit()) {
                            in.digits(1, 1, digit);
                            micros += digit;
                        }
                    }
                    while (in.isDigit()) in.digits(1, 1, digit);  // finer than microseconds
                }
            }
        }
        if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
        in.accept(u' ');
        if (in.accept(u'Z') || in.accept(u'z')) {
            hasZone = true;
        } else if (in.peek() == u'+' || in.peek() == u'-') {
            const bool negative = in.accept(u'-');
            if (!negative) in.accept(u'+');
            qint64 offsetHours = 0, offsetMinutes = 0;
            if (!in.digits(2, 2, offsetHours)) return std::nullopt;
            in.accept(u':');
            if (in.isDigit() && !in.digits(2, 2, offsetMinutes)) return std::nullopt;
            if (offsetHours > 23 || offsetMinutes > 59) return std::nullopt;
            offsetSeconds = (offsetHours * 3600 + offsetMinutes * 60) * (negative ? -1 : 1);
            hasZone = true;
        }
    }
    // Leftover text refuses this reading, so a year width counts only if it explains the whole
    // text.
    if (!in.atEnd()) return std::nullopt;

    const qint64 wallSeconds =
        daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) *
            secondsPerDay +
        hour * 3600 + minute * 60 + second;
    // The offset is how far local time is ahead of UTC, so 10:30+02:00 subtracts 7200 seconds and
    // gives 08:30 UTC.
    qint64 seconds = wallSeconds - offsetSeconds;
    if (!hasZone) {
        // Local wall time: take the offset at the guessed instant, then once more at the result
        // so that a change of daylight saving time between the two is followed.
        seconds = wallSeconds - localOffsetAt(wallSeconds);
        // Where +1h turns into +2h at 01:00 UTC, wall time 01:30 first gets +2h and lands on 23:30
        // UTC; the offset there is +1h, which gives the matching 00:30 UTC.
        seconds = wallSeconds - localOffsetAt(seconds);
    }
    constexpr qint64 maxSeconds = maxMillis / 1000;
    // Bounds the seconds before scaling, since a six-digit year in microseconds can overflow 64
    // bits; the exact limit is tested on the total.
    if (seconds > maxSeconds || seconds < -maxSeconds - 1) return std::nullopt;
    const qint64 total = seconds * microsPerSecond + micros;
    if (total > maxMillis * microsPerMilli || total < -maxMillis * microsPerMilli) {
        return std::nullopt;
    }
    return DateTime::fromMicros(total);
}

}  // namespace

}  // namespace veltro
