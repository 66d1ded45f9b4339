#pragma once

#include "core/ui/screen_services.h"
#include "features/auth/ui/form_screen_state.h"
#include "features/settings/settings_services.h"

#include <QPointer>

namespace veltro {

struct User;

// The common part of the settings screens' state: the shared screen services (through the form
// state), the settings services, and the signed-in user.
class SettingsStateBase : public FormScreenState {
    Q_OBJECT
public:
    explicit SettingsStateBase(ScreenServices* services = nullptr,
                               SettingsServices* settings = nullptr, QObject* parent = nullptr);

    void classBegin() override;

protected:
    SettingsServices* settings() const { return m_settings; }
    // The signed-in user; null unless the authentication state is Authenticated.
    const User* user() const;
    // Shows a message in the window's bottom bar.
    void showMessage(const QString& text) const;
    // Called once the services are known (at construction, or when made from QML).
    virtual void attach() {}
    // Runs attach once; a subclass made in C++ with its services calls it at the end of its
    // constructor, QML-made ones get it from classBegin.
    void attachOnce();

private:
    QPointer<SettingsServices> m_settings;
    bool m_attached = false;
};

}  // namespace veltro
