#pragma once

#include "features/settings/settings_state_base.h"

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>

namespace veltro {

// The app-lock switch: shown only where biometric verification is supported; switching on
// asks for a verification first.
class BiometricTileState : public SettingsStateBase {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool supported READ supported NOTIFY supportedChanged)
    Q_PROPERTY(bool enabled READ enabled NOTIFY enabledChanged)
public:
    explicit BiometricTileState(ScreenServices* services = nullptr, QObject* parent = nullptr);

    bool supported() const { return m_supported; }
    bool enabled() const { return m_enabled; }
    // Ignored while a change runs.
    Q_INVOKABLE void toggle(bool value);

signals:
    void supportedChanged();
    void enabledChanged();

protected:
    void attach() override;

private:
    QCoro::Task<void> checkSupport();

    bool m_supported = false;
    bool m_enabled = false;
};

}  // namespace veltro
