#include "core/desktop/bool_preference.h"

namespace veltro {

BoolPreference::BoolPreference(platform::Preferences* preferences, QString key, bool initial,
                               QObject* parent)
    : QObject(parent), m_preferences(preferences), m_key(std::move(key)), m_value(initial) {}

void BoolPreference::set(bool value) {
    if (value == m_value) return;
    m_value = value;
    emit valueChanged(value);
    if (!m_preferences) return;
    try {
        m_preferences->setBool(m_key, value);
    } catch (const std::exception&) {
        // Kept for this run; the next start reads what was stored before.
    }
}

bool loadBoolPreference(const platform::Preferences* preferences, const QString& key,
                        bool fallback) {
    if (!preferences) return fallback;
    return preferences->getBool(key).value_or(fallback);
}

}  // namespace veltro
