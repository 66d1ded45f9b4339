#include "core/desktop/dnd_pref.h"

namespace veltro {

bool loadDndPref(const platform::Preferences* preferences) {
    return loadBoolPreference(preferences, QString::fromLatin1(kDndKey), false);
}

}  // namespace veltro
