#pragma once

#include "core/data/date_time.h"

#include <QString>

#include <optional>

namespace veltro {

// The time a live share still runs, as the badge writes it: "" without an end or once it has
// passed, "<1 мин", "14 мин", "1 ч 5 мин".
QString liveRemainingText(const std::optional<DateTime>& expiresAt, DateTime now);

// The badge's words: "В эфире · 14 мин" (or "В эфире" with no time) while the share runs,
// "Трансляция окончена" after.
QString liveBadgeText(bool active, const QString& remaining);

}  // namespace veltro
