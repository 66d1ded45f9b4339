/*
 * Gives settings screens their services, the signed-in user and a single attach step. Services
 * come from the constructor or, for QML-made objects, from the engine in classBegin.
 */
#include "features/settings/settings_state_base.h"

#include "core/ui/screen_services.h"
#include "core/ui/transient_messages.h"
#include "features/auth/auth_controller.h"
#include "features/settings/settings_services.h"

namespace veltro {

SettingsStateBase::SettingsStateBase(ScreenServices* services, SettingsServices* settings,
                                     QObject* parent)
    : FormScreenState(services, parent), m_settings(settings) {}

void SettingsStateBase::classBegin() {
    FormScreenState::classBegin();
    // Services given to the constructor win over the engine's. The lookup must come before
    // attachOnce, since attach reads settings().
    if (!m_settings) m_settings = SettingsServices::forObject(this);
    attachOnce();
}

void SettingsStateBase::attachOnce() {
    if (m_attached) return;
    // Set before the call, so attach cannot run again from within itself.
    m_attached = true;
    attach();
}

const User* SettingsStateBase::user() const {
    auto* auth = services() ? services()->auth() : nullptr;
    if (!auth || !auth->state().isAuthenticated()) return nullptr;
    return auth->state().user();
}

void SettingsStateBase::showMessage(const QString& text) const {
    if (services() && services()->messages()) services()->messages()->show(text);
}

}  // namespace veltro
