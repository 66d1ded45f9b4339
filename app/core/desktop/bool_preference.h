#pragma once

#include "platform/preferences.h"

#include <QObject>

namespace veltro {

// A stored on/off preference: a change is published at once and then stored; a failure to store
// is ignored (the value holds for this run).
class BoolPreference : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool value READ value WRITE set NOTIFY valueChanged)
public:
    BoolPreference(platform::Preferences* preferences, QString key, bool initial,
                   QObject* parent = nullptr);

    bool value() const { return m_value; }
    // Setting the current value again does nothing (nothing is written).
    void set(bool value);
    Q_INVOKABLE void toggle() { set(!m_value); }

signals:
    void valueChanged(bool value);

private:
    platform::Preferences* m_preferences;
    QString m_key;
    bool m_value;
};

// The stored flag under `key`; `fallback` when it is absent or not a flag. A failure of the store
// itself passes to the caller, which writes its own line and uses the default.
bool loadBoolPreference(const platform::Preferences* preferences, const QString& key,
                        bool fallback);

}  // namespace veltro
