/*
 * Presents the account, the desktop preferences and the program's version as values for a settings
 * list, and passes changes on to their owners. Getters read the owner on each call and keep no
 * copy, so the signals connected in attach are what make bindings read again. The one state held
 * here is the flag of a running update check, which checkUpdates sets and runUpdateCheck clears.
 * Missing services give neutral values such as false, an empty string or a dash.
 */
#include "features/settings/settings_screen_state.h"

#include "core/async/owner_guard.h"
#include "core/async/start_detached.h"
#include "core/desktop/autostart_controller.h"
#include "core/desktop/close_to_tray_pref.h"
#include "core/desktop/dnd_pref.h"
#include "core/logging/log_categories.h"
#include "core/ui/screen_services.h"
#include "core/ui/transient_messages.h"
#include "core/update/update_dialog.h"
#include "features/auth/auth_controller.h"
#include "features/settings/settings_services.h"
#include "platform/version_info.h"

#include <QQuickItem>

namespace veltro {

namespace {
// Serves both as the text of the progress notice and as the mark by which runUpdateCheck
// recognises that notice later, so both uses must share this constant.
const QString kCheckingUpdates = QStringLiteral("Проверяем обновления…");
}  // namespace

SettingsScreenState::SettingsScreenState(ScreenServices* services, SettingsServices* settings,
                                         QObject* parent)
    : SettingsStateBase(services, settings, parent) {
    if (services) attachOnce();
}

// Runs once the services are known. Each connection has this object as its receiver, so Qt drops
// it when the screen is destroyed. The preferences share one signal, which makes their bindings
// all read again when one value changes.
void SettingsScreenState::attach() {
    if (services() && services()->auth()) {
        connect(services()->auth(), &AuthController::stateChanged, this,
                &SettingsScreenState::userChanged);
    }
    if (!settings()) return;
    const auto& m = settings()->members();
    if (m.closeToTray)
        connect(m.closeToTray, &BoolPreference::valueChanged, this,
                &SettingsScreenState::preferencesChanged);
    if (m.dnd)
        connect(m.dnd, &BoolPreference::valueChanged, this,
                &SettingsScreenState::preferencesChanged);
    if (m.autostart) {
        connect(m.autostart, &AutostartPrefNotifier::valueChanged, this,
                &SettingsScreenState::preferencesChanged);
    }
}

QString SettingsScreenState::profileTitle() const {
    const User* u = user();
    return u ? u->name : QStringLiteral("—");
}

QString SettingsScreenState::profileSubtitle() const {
    const User* u = user();
    if (!u) return {};
    // A missing bio and an empty one are treated alike: the user name "anna" then gives "@anna".
    if (u->bio && !u->bio->isEmpty()) return *u->bio;
    return QStringLiteral("@") + u->username;
}

QString SettingsScreenState::avatarName() const {
    const User* u = user();
    return u ? u->name : QString();
}

QString SettingsScreenState::avatarSeed() const {
    const User* u = user();
    return u ? u->id : QString();
}

QString SettingsScreenState::avatarKey() const {
    const User* u = user();
    return u ? u->avatarKey.value_or(QString()) : QString();
}

bool SettingsScreenState::phoneVerified() const {
    const User* u = user();
    return u && u->phoneVerified;
}

bool SettingsScreenState::administrator() const {
    const User* u = user();
    return u && u->isAdmin;
}

QString SettingsScreenState::phoneSubtitle() const {
    const User* u = user();
    // The number is shown only once it is verified. A verified account without a stored number
    // gets the plain word for verified instead.
    if (!u || !u->phoneVerified) return QStringLiteral("Не подтверждён");
    return u->phoneE164 ? *u->phoneE164 : QStringLiteral("Подтверждён");
}

bool SettingsScreenState::phoneDiscoverable() const {
    const User* u = user();
    return u && u->phoneDiscoverable;
}

QString SettingsScreenState::versionText() const {
    const auto* version = settings() ? settings()->members().version : nullptr;
    if (!version || version->version().isEmpty()) return {};
    return QStringLiteral("Версия ") + version->version() + QStringLiteral(" (") +
           version->buildNumber() + QStringLiteral(")");
}

bool SettingsScreenState::closeToTray() const {
    auto* pref = settings() ? settings()->members().closeToTray : nullptr;
    return pref && pref->value();
}

void SettingsScreenState::setCloseToTray(bool value) {
    if (auto* pref = settings() ? settings()->members().closeToTray : nullptr) pref->set(value);
    // Emitted even when there is no owner or the value did not change; otherwise a switch already
    // moved by the user could stay out of step with the getter.
    emit preferencesChanged();  // a control that moved shows the owner's value again
}

bool SettingsScreenState::autostart() const {
    auto* pref = settings() ? settings()->members().autostart : nullptr;
    return pref && pref->value();
}

void SettingsScreenState::setAutostart(bool value) {
    // The value is requested, and the switch is then redrawn from what the owner reports, both now
    // and again when its valueChanged arrives.
    if (auto* pref = settings() ? settings()->members().autostart : nullptr) pref->request(value);
    emit preferencesChanged();
}

bool SettingsScreenState::dnd() const {
    auto* pref = settings() ? settings()->members().dnd : nullptr;
    return pref && pref->value();
}

void SettingsScreenState::setDnd(bool value) {
    if (auto* pref = settings() ? settings()->members().dnd : nullptr) pref->set(value);
    emit preferencesChanged();
}

void SettingsScreenState::logout() {
    auto* auth = services() ? services()->auth() : nullptr;
    if (!auth) return;
    // A failure is only written to the log; the screen shows nothing for it. A success is seen
    // through the controller's stateChanged, which attach turned into userChanged.
    startDetached(auth->logout(), [](const QString& error) {
        qCDebug(lcSettings).noquote() << QStringLiteral("logout failed: ") + error;
    });
}

void SettingsScreenState::checkUpdates(QQuickItem* dialogParent) {
    // One check at a time: further presses are ignored until runUpdateCheck clears the flag.
    if (m_checkingUpdates) return;
    m_checkingUpdates = true;
    emit checkingUpdatesChanged();
    startDetached(runUpdateCheck(dialogParent));
}

// The dialog's parent is held as a QPointer because the item can be destroyed while the check is
// awaited; the pointer then reads as null.
QCoro::Task<void> SettingsScreenState::runUpdateCheck(QPointer<QQuickItem> dialogParent) {
    const OwnerGuard screen(this);
    // The services needed later are taken before the first await, so the code after it does not
    // have to reach them through the screen.
    QPointer<TransientMessages> messages = services() ? services()->messages() : nullptr;
    platform::UrlOpener* opener = services() ? services()->urlOpener() : nullptr;
    // A copy of the function, kept in the coroutine's frame for as long as the check runs.
    auto check = settings() ? settings()->members().checkUpdates : nullptr;
    if (messages) messages->showProgress(kCheckingUpdates);
    // Without a check function this status stands, and the code below ends in the general failure
    // text.
    UpdateStatus status = UpdateError{QStringLiteral("no update service")};
    if (check) status = co_await check();
    if (screen.gone()) co_return;  // the screen was left: no message, no dialog
    // Cleared before the dialog is awaited, so an open dialog does not block another check.
    m_checkingUpdates = false;
    emit checkingUpdatesChanged();
    // The notice of the running check gives way to its result.
    if (messages && messages->current() == kCheckingUpdates) messages->dismiss();
    if (auto* available = std::get_if<UpdateAvailable>(&status)) {
        // With the parent item gone there is nothing to open the dialog over, and the check ends
        // without a message.
        if (!dialogParent) co_return;
        try {
            co_await showUpdateDialog(dialogParent.data(), *available, opener, messages.data());
        } catch (const std::exception& e) {
            // A failure to show the dialog is logged and ends here, so it does not leave the
            // detached task.
            qCDebug(lcSettings).noquote()
                << QStringLiteral("update dialog failed: ") + QString::fromUtf8(e.what());
        }
        co_return;
    }
    QString text;
    if (std::holds_alternative<UpdateUpToDate>(status)) {
        text = QStringLiteral("Установлена последняя версия");
    } else if (std::holds_alternative<UpdateUnsupported>(status)) {
        text = QStringLiteral("Обновления недоступны на этой платформе");
    } else {
        // Reached by the remaining status, an error, including the one set at the start.
        text = QStringLiteral("Не удалось проверить обновления");
    }
    if (messages) messages->show(text);
}

}  // namespace veltro
