#include "core/desktop/close_to_tray_pref.h"

namespace veltro {

bool loadCloseToTrayPref(const platform::Preferences* preferences) {
    return loadBoolPreference(preferences, QString::fromLatin1(kCloseToTrayKey), true);
}

bool trayHintShown(const platform::Preferences* preferences) {
    return loadBoolPreference(preferences, QString::fromLatin1(kTrayHintShownKey), false);
}

void markTrayHintShown(platform::Preferences* preferences) {
    if (!preferences) return;
    try {
        preferences->setBool(QString::fromLatin1(kTrayHintShownKey), true);
    } catch (const std::exception&) {
        // The in-memory flag still keeps the notice to once per run.
    }
}

}  // namespace veltro
