/*
 * Writes the time left of a live share in whole minutes, rounded down, and puts it into the
 * badge's wording.
 */
#include "features/conversation/ui/location/live_remaining.h"

namespace veltro {

QString liveRemainingText(const std::optional<DateTime>& expiresAt, DateTime now) {
    if (!expiresAt) return {};
    const qint64 left = expiresAt->millis() - now.millis();
    // Exactly 0 ms left is not yet past and reads "<1 мин".
    if (left < 0) return {};
    const qint64 hours = left / 3'600'000;
    // With 3,900,000 ms left, hours is 1 and 65 - 60 leaves 5 minutes: "1 ч 5 мин".
    const qint64 minutes = left / 60'000 - 60 * hours;
    if (hours == 0) {
        return minutes == 0 ? QStringLiteral("<1 мин")
                            : QString::number(minutes) + QStringLiteral(" мин");
    }
    return QString::number(hours) + QStringLiteral(" ч ") + QString::number(minutes) +
           QStringLiteral(" мин");
}

QString liveBadgeText(bool active, const QString& remaining) {
    if (!active) return QStringLiteral("Трансляция окончена");
    if (remaining.isEmpty()) return QStringLiteral("В эфире");
    return QStringLiteral("В эфире · ") + remaining;
}

}  // namespace veltro
