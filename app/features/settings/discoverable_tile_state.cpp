#include "features/settings/discoverable_tile_state.h"

#include "core/async/start_detached.h"
#include "core/ui/screen_services.h"
#include "features/auth/auth_controller.h"
#include "features/auth/data/auth_api.h"

namespace veltro {

DiscoverableTileState::DiscoverableTileState(ScreenServices* services, QObject* parent)
    : SettingsStateBase(services, nullptr, parent) {
    if (services) attachOnce();
}

void DiscoverableTileState::attach() {
    if (services() && services()->auth()) {
        connect(services()->auth(), &AuthController::stateChanged, this, &DiscoverableTileState::valueChanged);
    }
}

bool DiscoverableTileState::value() const {
    const User* u = user();
    return u && u->phoneDiscoverable;
}

void DiscoverableTileState::toggle(bool value) {
    if (busy()) return;
    setBusy(true);
    emit valueChanged();  // the switch keeps showing the server's value meanwhile
    startDetached(run(value));
}

QCoro::Task<void> DiscoverableTileState::run(bool value) {
    QPointer self(this);
    std::shared_ptr<AuthApi> api = services() ? services()->authApi() : nullptr;
    QPointer<AuthController> auth = services() ? services()->auth() : nullptr;
    bool failed = false;
    try {
        if (!api) throw std::logic_error("no account API");
        User updated = co_await api->setPhoneDiscoverable(value);
        if (auth) auth->updateUser(updated);
    } catch (...) {
        failed = true;
    }
    if (!self) co_return;
    if (failed) showMessage(QStringLiteral("Не удалось изменить настройку"));
    setBusy(false);
    emit valueChanged();
}

}  // namespace veltro
