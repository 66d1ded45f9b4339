/*
 * Keeps the services given to the constructor; without them classBegin, which QML calls before it
 * sets properties, looks them up.
 */
#include "features/auth/ui/form_screen_state.h"

#include "core/ui/screen_services.h"

namespace veltro {

FormScreenState::FormScreenState(ScreenServices* services, QObject* parent)
    : SubmittingState(parent), m_services(services) {}

void FormScreenState::classBegin() {
    if (!m_services) m_services = ScreenServices::forObject(this);
}

}  // namespace veltro
