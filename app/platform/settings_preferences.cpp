/*
 * Reads and writes settings through one QSettings object and turns its recorded status into
 * exceptions. Reads test the status before looking up a key; writes change the value, flush it
 * with sync() and test afterwards.
 */
#include "platform/settings_preferences.h"

namespace veltro::platform {

// Both names are read here, so they must be set on QCoreApplication before construction; they
// decide the file's path.
SettingsPreferences::SettingsPreferences()
    : m_settings(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                             QCoreApplication::organizationName(),
                                             QCoreApplication::applicationName())) {}

SettingsPreferences::SettingsPreferences(const QString& iniPath)
    : m_settings(std::make_unique<QSettings>(iniPath, QSettings::IniFormat)) {}

void SettingsPreferences::check() const {
    if (m_settings->status() == QSettings::AccessError)
        throw PreferencesError("preferences file cannot be accessed");
    if (m_settings->status() == QSettings::FormatError)
        throw PreferencesError("preferences file is malformed");
}

std::optional<QString> SettingsPreferences::getString(const QString& key) const {
    // Checked first so that an unreadable file throws instead of looking like a missing key.
    check();
    const auto value = m_settings->value(key);
    // An unquoted INI value with a comma, such as a,b, loads as a string list and so answers
    // nothing.
    if (!value.isValid() || value.typeId() != QMetaType::QString) return std::nullopt;
    return value.toString();
}

std::optional<bool> SettingsPreferences::getBool(const QString& key) const {
    check();
    const auto value = m_settings->value(key);
    if (!value.isValid()) return std::nullopt;
    // INI files keep every value as text.
    if (value.typeId() == QMetaType::Bool) return value.toBool();
    // Matching is exact: "True" or "1" answers nothing.
    const auto text = value.toString();
    if (text == QLatin1String("true")) return true;
    if (text == QLatin1String("false")) return false;
    return std::nullopt;
}

void SettingsPreferences::setString(const QString& key, const QString& value) {
    m_settings->setValue(key, value);
    // Without the flush, a failed save would still be pending and check() could not see it.
    m_settings->sync();
    check();
}

void SettingsPreferences::setBool(const QString& key, bool value) {
    m_settings->setValue(key, value);
    m_settings->sync();
    check();
}

// QSettings also removes keys below this one: removing "a" drops "a/b".
void SettingsPreferences::remove(const QString& key) {
    m_settings->remove(key);
    m_settings->sync();
    check();
}

}  // namespace veltro::platform
