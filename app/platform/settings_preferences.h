/*
 * Declares the INI-backed store, with one constructor for the application's own file and one for a
 * given path; one QSettings object serves all operations.
 */
#pragma once

#include "platform/preferences.h"

#include <QCoreApplication>
#include <QSettings>

#include <memory>

namespace veltro::platform {

// Preferences over QSettings (an INI file in the user's configuration folder).
class SettingsPreferences final : public Preferences {
public:
    SettingsPreferences();
    explicit SettingsPreferences(const QString& iniPath);

    std::optional<QString> getString(const QString& key) const override;
    std::optional<bool> getBool(const QString& key) const override;
    void setString(const QString& key, const QString& value) override;
    void setBool(const QString& key, bool value) override;
    void remove(const QString& key) override;

private:
    // Throws PreferencesError on an access or format error, since QSettings records errors instead
    // of throwing.
    void check() const;
    std::unique_ptr<QSettings> m_settings;
};

}  // namespace veltro::platform
