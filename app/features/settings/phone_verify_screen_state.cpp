/*
 * Drives the linking of a phone number through three views: number input, code input and linked. A
 * successful code request switches to the code view and starts the resend countdown; verifying or
 * unlinking then fetches the user again and passes it to the authentication controller. The linked
 * view follows from that user record, while the other two depend on a local flag. All three server
 * actions are submissions sharing one busy flag, so one at a time runs.
 */
#include "features/settings/phone_verify_screen_state.h"

#include "core/api/api_exception.h"
#include "core/ui/screen_services.h"
#include "features/auth/auth_controller.h"
#include "features/auth/data/auth_api.h"
#include "features/settings/phone_error_text.h"

namespace veltro {

namespace {
// The server's refusal as phoneErrorText words it; any other failure as `otherwise`.
QString phoneFailureText(std::exception_ptr failure, const QString& otherwise) {
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException& e) {
        // The server's code is available on an ApiException alone; a logic_error from a null API,
        // for example, takes the caller's wording.
        return phoneErrorText(e);
    } catch (...) {
        return otherwise;
    }
}

QCoro::Task<void> verifyAndRefresh(std::shared_ptr<AuthApi> api, QPointer<AuthController> auth,
                                   QString code, bool discoverable) {
    if (!api) throw std::logic_error("no account API");
    co_await api->verifyPhone(code, discoverable);
    // Fetched after the verification, so that the record given to the controller already shows the
    // number as verified and view() can turn to linked.
    User fresh = co_await api->me();
    if (auth) auth->updateUser(fresh);
}

QCoro::Task<void> unlinkAndRefresh(std::shared_ptr<AuthApi> api, QPointer<AuthController> auth) {
    if (!api) throw std::logic_error("no account API");
    co_await api->unlinkPhone();
    User fresh = co_await api->me();
    if (auth) auth->updateUser(fresh);
}

}  // namespace

PhoneVerifyScreenState::PhoneVerifyScreenState(ScreenServices* services, QObject* parent)
    : SettingsStateBase(services, nullptr, parent) {
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &PhoneVerifyScreenState::tick);
    // canResend() depends on the busy flag as well as on the countdown, so a change of either has
    // to be announced.
    connect(this, &FormScreenState::busyChanged, this, &PhoneVerifyScreenState::canResendChanged);
    if (services) attachOnce();
}

void PhoneVerifyScreenState::attach() {
    if (services() && services()->auth()) {
        connect(services()->auth(), &AuthController::stateChanged, this,
                &PhoneVerifyScreenState::viewChanged);
    }
    // The view and the linked title read the user through the services, so bindings evaluated
    // before attaching must be read again.
    emit viewChanged();
}

QString PhoneVerifyScreenState::view() const {
    const User* u = user();
    // A verified number takes precedence over a code that was sent.
    if (u && u->phoneVerified) return QStringLiteral("linked");
    return m_codeSent ? QStringLiteral("code") : QStringLiteral("input");
}

void PhoneVerifyScreenState::setCode(const QString& v) {
    QString digits;
    // Pasted text may hold separators: "12a34567" skips the letter, collects 123456 and stops
    // before the 7. The comparison admits ASCII digits alone, unlike QChar::isDigit, which accepts
    // other scripts.
    for (const QChar c : v) {
        if (c >= u'0' && c <= u'9') digits += c;
        if (digits.size() == 6) break;
    }
    if (digits == m_code) {
        if (digits != v) emit codeChanged();  // the input shows the filtered text again
        return;
    }
    m_code = digits;
    emit codeChanged();
}

QString PhoneVerifyScreenState::resendText() const {
    if (m_resendSeconds >= 1) {
        return QStringLiteral("Отправить код повторно через ") + QString::number(m_resendSeconds) +
               QStringLiteral(" с");
    }
    return QStringLiteral("Отправить код повторно");
}

QString PhoneVerifyScreenState::linkedTitle() const {
    const User* u = user();
    // The number can be unset even on a linked account, hence the general title.
    return u && u->phoneE164 ? *u->phoneE164 : QStringLiteral("Номер привязан");
}

void PhoneVerifyScreenState::setTickMs(int ms) {
    if (ms == m_timer.interval()) return;
    m_timer.setInterval(ms);
    emit tickMsChanged();
}

void PhoneVerifyScreenState::setResendSeconds(int seconds) {
    if (seconds == m_resendSeconds) return;
    // Taken before the change, so the signal fires just when the answer flips: going from 2 to 1
    // is silent, going from 1 to 0 signals unless a submission runs.
    const bool could = canResend();
    m_resendSeconds = seconds;
    emit resendSecondsChanged();
    if (could != canResend()) emit canResendChanged();
}

void PhoneVerifyScreenState::setCodeSent(bool sent) {
    if (sent == m_codeSent) return;
    m_codeSent = sent;
    emit viewChanged();
}

void PhoneVerifyScreenState::startResendTimer() {
    m_timer.stop();
    // Set before the timer starts, so the full 60 shows for one whole interval before the first
    // tick makes it 59.
    setResendSeconds(resendWaitSeconds);
    m_timer.start();
}

void PhoneVerifyScreenState::tick() {
    setResendSeconds(m_resendSeconds - 1);
    // The tick from 1 to 0 stops the timer, so the countdown does not run below zero.
    if (m_resendSeconds <= 0) m_timer.stop();
}

void PhoneVerifyScreenState::requestCode() {
    if (busy()) return;
    const QString phone = m_phone.trimmed();
    // The length includes the plus sign: the prefilled "+7" has two characters and is refused,
    // while five characters are enough to ask the server.
    if (phone.size() < 5) {
        setError(QStringLiteral("Проверьте номер телефона"));
        return;
    }
    std::shared_ptr<AuthApi> api = services() ? services()->authApi() : nullptr;
    startSubmission({.work = [api, phone]() -> QCoro::Task<void> {
                         if (!api) throw std::logic_error("no account API");
                         return api->requestPhoneCode(phone);
                     },
                     .errorText =
                         [](std::exception_ptr failure) {
                             return phoneFailureText(failure,
                                                     QStringLiteral("Не удалось отправить код"));
                         },
                     .finished =
                         [this](bool succeeded) {
                             // A failed resend leaves the code view and its countdown as they
                             // were.
                             if (!succeeded) return;
                             setCodeSent(true);
                             startResendTimer();
                         }});
}

void PhoneVerifyScreenState::verify() {
    if (busy()) return;
    const QString code = m_code.trimmed();
    // setCode keeps at most six digits, so codes of four to six digits reach the server.
    if (code.size() < 4) {
        setError(QStringLiteral("Введите код из сообщения"));
        return;
    }
    std::shared_ptr<AuthApi> api = services() ? services()->authApi() : nullptr;
    QPointer<AuthController> auth = services() ? services()->auth() : nullptr;
    startSubmission({.work =
                         [api, auth, code, discoverable = m_discoverable] {
                             return verifyAndRefresh(api, auth, code, discoverable);
                         },
                     .errorText =
                         [](std::exception_ptr failure) {
                             return phoneFailureText(
                                 failure, QStringLiteral("Не удалось подтвердить номер"));
                         },
                     .finished =
                         [this](bool succeeded) {
                             if (!succeeded) return;
                             m_timer.stop();
                             // The local flag and the code are cleared although the linked view
                             // hides them; otherwise a later unlink would come back to the code
                             // view instead of the number input.
                             setCodeSent(false);
                             setCode({});
                             showMessage(QStringLiteral("Номер подтверждён"));
                         }});
}

void PhoneVerifyScreenState::unlink() {
    if (busy()) return;
    std::shared_ptr<AuthApi> api = services() ? services()->authApi() : nullptr;
    QPointer<AuthController> auth = services() ? services()->auth() : nullptr;
    startSubmission(
        {.work = [api, auth] { return unlinkAndRefresh(api, auth); },
         .errorText =
             [](std::exception_ptr) { return QStringLiteral("Не удалось отвязать номер"); },
         .finished =
             [this](bool succeeded) {
                 if (!succeeded) return;
                 // Puts back the initial values of both members, so the input view does not start
                 // with the number just unlinked.
                 setPhone(QStringLiteral("+7"));
                 setDiscoverable(true);
             }});
}

}  // namespace veltro
