#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <compare>
#include <optional>

namespace veltro {

// A point in time with microsecond precision. QDateTime keeps only milliseconds, but pending
// messages are ordered by microseconds and the stored text forms keep them, so the chat data
// uses this type. Shown to the user in local time through `toLocal()`.
class DateTime {
public:
    // The widest range a server time may have: 8,640,000,000,000,000 ms either side of the epoch.
    static constexpr qint64 maxMillis = 8'640'000'000'000'000;

    constexpr DateTime() = default;

    static constexpr DateTime fromMicros(qint64 micros) { return DateTime(micros); }
    // Fails (none) outside the range of `maxMillis`.
    static std::optional<DateTime> fromMillis(qint64 millis);
    // Fails (none) for NaN, infinities and values outside the range; a fraction is truncated.
    static std::optional<DateTime> fromMillis(double millis);
    static DateTime fromQDateTime(const QDateTime& value);
    static DateTime now();

    constexpr qint64 micros() const { return m_micros; }
    // Whole milliseconds, rounded towards minus infinity (also before the epoch).
    qint64 millis() const;
    QDateTime toLocal() const;

    // ISO-8601 in UTC: "2024-05-01T10:30:00.000Z", with three more digits of microseconds only
    // when they are not zero. Years outside 0..9999 are written with a sign and six digits.
    QString toIsoUtc() const;

    // The ISO-8601 date-time grammar, extended ("2024-05-01T10:30:00Z") or basic
    // ("20240501T103000Z") format: date, optional time (hours and minutes, optional seconds
    // and fraction), optional zone ("Z" or a numeric offset). A text without a zone is local time.
    // None for malformed texts and instants outside the range of `maxMillis`.
    static std::optional<DateTime> parseIso(QStringView text);

    friend constexpr auto operator<=>(const DateTime&, const DateTime&) = default;

private:
    constexpr explicit DateTime(qint64 micros) : m_micros(micros) {}
    qint64 m_micros = 0;
};

}  // namespace veltro
