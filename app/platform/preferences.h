#pragma once

#include <QString>

#include <optional>
#include <stdexcept>

namespace veltro::platform {

class PreferencesError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A small key-value store of settings. Reads answer nothing for a missing key or a value of
// another type; reads and writes throw PreferencesError when the store itself fails.
class Preferences {
public:
    virtual ~Preferences() = default;

    virtual std::optional<QString> getString(const QString& key) const = 0;
    virtual std::optional<bool> getBool(const QString& key) const = 0;
    virtual void setString(const QString& key, const QString& value) = 0;
    virtual void setBool(const QString& key, bool value) = 0;
    virtual void remove(const QString& key) = 0;
};

}  // namespace veltro::platform
