#include "features/auth/ui/form_screen_state.h"

#include "core/ui/screen_services.h"

namespace veltro {

FormScreenState::FormScreenState(ScreenServices* services, QObject* parent) : QObject(parent), m_services(services) {}

void FormScreenState::classBegin() {
    if (!m_services) m_services = ScreenServices::forObject(this);
}

void FormScreenState::setBusy(bool busy) { assignProperty(this, m_busy, busy, &FormScreenState::busyChanged); }
void FormScreenState::setError(const QString& error) {
    assignProperty(this, m_error, error, &FormScreenState::errorChanged);
}

}  // namespace veltro
