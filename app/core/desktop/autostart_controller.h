#pragma once

#include "platform/preferences.h"

#include <QCoroTask>
#include <QObject>

namespace veltro {

inline constexpr const char* kAutostartKey = "desktop_autostart";

// The system's registration of the program for start at login.
class AutostartHost {
public:
    virtual ~AutostartHost() = default;
    virtual QCoro::Task<void> enable() = 0;
    virtual QCoro::Task<void> disable() = 0;
    virtual QCoro::Task<bool> isEnabled() = 0;
};

// The start-at-login switch as shown. A change writes the registration first and takes effect
// only when that succeeded; changes while one is being written are ignored.
class AutostartPrefNotifier : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool value READ value NOTIFY valueChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
public:
    AutostartPrefNotifier(AutostartHost& host, platform::Preferences* preferences,
                          bool initial = false, QObject* parent = nullptr);

    bool value() const { return m_value; }
    bool busy() const { return m_busy; }
    // Never throws; a failure of the registration is logged and changes nothing.
    QCoro::Task<void> set(bool value);
    // For the settings screen: starts set(value) without waiting for it.
    Q_INVOKABLE void request(bool value);

signals:
    void valueChanged(bool value);
    void busyChanged(bool busy);

private:
    void setBusy(bool busy);

    AutostartHost& m_host;
    platform::Preferences* m_preferences;
    bool m_value;
    bool m_busy = false;
};

// The stored "desktop_autostart"; false when absent or when reading fails.
bool loadAutostartPref(const platform::Preferences* preferences);

// The switch's state at start: the registration wins; when it cannot be asked, the stored
// preference. Nothing is written.
QCoro::Task<bool> resolveAutostartPref(AutostartHost& host,
                                       const platform::Preferences* preferences);

}  // namespace veltro
