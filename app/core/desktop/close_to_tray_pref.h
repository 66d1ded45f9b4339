#pragma once

#include "core/desktop/bool_preference.h"

namespace veltro {

inline constexpr const char* kCloseToTrayKey = "desktop_close_to_tray";
inline constexpr const char* kTrayHintShownKey = "desktop_tray_hint_shown";

// Whether closing the main window hides it to the tray (default on).
class CloseToTrayPrefNotifier : public BoolPreference {
    Q_OBJECT
public:
    explicit CloseToTrayPrefNotifier(platform::Preferences* preferences, bool initial = true,
                                     QObject* parent = nullptr)
        : BoolPreference(preferences, QString::fromLatin1(kCloseToTrayKey), initial, parent) {}
};

// The stored flags; absent gives the default. Store failures pass to the caller.
bool loadCloseToTrayPref(const platform::Preferences* preferences);
bool trayHintShown(const platform::Preferences* preferences);
// Remembers that the tray notice was shown; a failure to store is ignored.
void markTrayHintShown(platform::Preferences* preferences);

}  // namespace veltro
