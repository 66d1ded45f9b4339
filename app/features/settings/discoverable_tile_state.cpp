/*
 * Shows the phone-discoverable flag straight from the current user and keeps no copy of its own. A
 * toggle asks the server, and the user record that comes back goes to the authentication
 * controller, whose stateChanged makes the switch read the value again.
 */
#include "features/settings/discoverable_tile_state.h"

#include "core/ui/screen_services.h"
#include "features/auth/auth_controller.h"
#include "features/auth/data/auth_api.h"

namespace veltro {

namespace {
QCoro::Task<void> setDiscoverable(std::shared_ptr<AuthApi> api, QPointer<AuthController> auth,
                                  bool value) {
    if (!api) throw std::logic_error("no account API");
    User updated = co_await api->setPhoneDiscoverable(value);
    // Runs even if the tile is gone by now, since the coroutine holds no pointer to it.
    if (auth) auth->updateUser(updated);
}

}  // namespace

DiscoverableTileState::DiscoverableTileState(ScreenServices* services, QObject* parent)
    : SettingsStateBase(services, nullptr, parent) {
    if (services) attachOnce();
}

void DiscoverableTileState::attach() {
    if (services() && services()->auth()) {
        connect(services()->auth(), &AuthController::stateChanged, this,
                &DiscoverableTileState::valueChanged);
    }
}

bool DiscoverableTileState::value() const {
    const User* u = user();
    // With no user known the switch reads as off.
    return u && u->phoneDiscoverable;
}

void DiscoverableTileState::toggle(bool value) {
    if (busy()) return;
    std::shared_ptr<AuthApi> api = services() ? services()->authApi() : nullptr;
    QPointer<AuthController> auth = services() ? services()->auth() : nullptr;
    startSubmission({.work = [api, auth, value] { return setDiscoverable(api, auth, value); },
                     .finished =
                         [this](bool succeeded) {
                             if (!succeeded)
                                 showMessage(QStringLiteral("Не удалось изменить настройку"));
                             // Emitted after a failure too, so a switch the tap has moved returns
                             // to the stored value.
                             emit valueChanged();
                         }});
    emit valueChanged();  // the switch keeps showing the server's value meanwhile
}

}  // namespace veltro
