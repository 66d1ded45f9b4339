#pragma once

#include "features/settings/settings_state_base.h"

#include <QtQml/qqmlregistration.h>

namespace veltro {

// The switch "find me by my phone number": shows the server's value and changes it there; the
// switch moves only when the server answers.
class DiscoverableTileState : public SettingsStateBase {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool value READ value NOTIFY valueChanged)
public:
    explicit DiscoverableTileState(ScreenServices* services = nullptr, QObject* parent = nullptr);

    bool value() const;
    // Ignored while a change runs.
    Q_INVOKABLE void toggle(bool value);

signals:
    void valueChanged();

protected:
    void attach() override;
};

}  // namespace veltro
