/*
 * Keeps preferences in a hash, where each value remembers the type it was stored with. While
 * `failing` is set, every operation throws before it touches the hash, so the stored values
 * survive.
 */
#pragma once

#include "platform/preferences.h"

#include <QHash>
#include <QVariant>

namespace veltro::test {

class FakePreferences final : public platform::Preferences {
public:
    QHash<QString, QVariant> values;
    bool failing = false;

    std::optional<QString> getString(const QString& key) const override {
        throwIfFailing();
        const auto v = values.value(key);
        // A missing key yields an invalid variant, which fails this test as well. The type must
        // match exactly: after `setBool` on a key, `getString` finds nothing rather than "true".
        if (v.typeId() != QMetaType::QString) return std::nullopt;
        return v.toString();
    }
    std::optional<bool> getBool(const QString& key) const override {
        throwIfFailing();
        const auto v = values.value(key);
        if (v.typeId() != QMetaType::Bool) return std::nullopt;
        return v.toBool();
    }
    void setString(const QString& key, const QString& value) override {
        throwIfFailing();
        values.insert(key, value);
    }
    void setBool(const QString& key, bool value) override {
        throwIfFailing();
        values.insert(key, value);
    }
    void remove(const QString& key) override {
        throwIfFailing();
        values.remove(key);
    }

private:
    void throwIfFailing() const {
        if (failing) throw platform::PreferencesError("preferences unavailable");
    }
};

}  // namespace veltro::test
