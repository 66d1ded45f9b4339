#pragma once

#include "core/desktop/bool_preference.h"

namespace veltro {

inline constexpr const char* kDndKey = "desktop_dnd";

// Do not disturb: while on, no message notifications are shown (default off).
class DndPrefNotifier : public BoolPreference {
    Q_OBJECT
public:
    explicit DndPrefNotifier(platform::Preferences* preferences, bool initial = false,
                             QObject* parent = nullptr)
        : BoolPreference(preferences, QString::fromLatin1(kDndKey), initial, parent) {}
};

// The stored "desktop_dnd"; absent gives false. Store failures pass to the caller.
bool loadDndPref(const platform::Preferences* preferences);

}  // namespace veltro
