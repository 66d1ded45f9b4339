/*
 * Drives the code step: the input is reduced to digits, a complete code submits itself, and a
 * successful check pushes the profile route. Sending the code again runs beside this as a detached
 * coroutine with its own flag, m_resending, so it neither sets nor waits for the busy flag. A
 * successful resend starts the countdown, which blocks the next one until it reaches zero. The
 * e-mail is not stored here but read from the registration controller, whose stateChanged is
 * passed on as emailChanged.
 */
#include "features/auth/ui/register_code_screen_state.h"

#include "core/async/owner_guard.h"
#include "core/async/start_detached.h"
#include "core/router/app_router.h"
#include "core/ui/screen_services.h"
#include "features/auth/ui/registration_controller.h"
#include "features/auth/ui/submission_error.h"

namespace veltro {

RegisterCodeScreenState::RegisterCodeScreenState(ScreenServices* services, QObject* parent)
    : FormScreenState(services, parent) {
    connect(&m_timer, &QTimer::timeout, this, &RegisterCodeScreenState::tick);
    // Covers services handed in from C++; an object made in QML has none yet at this point and
    // connects in componentComplete, after classBegin has found them.
    if (services && services->registration()) {
        connect(services->registration(), &RegistrationController::stateChanged, this,
                &RegisterCodeScreenState::emailChanged);
    }
}

void RegisterCodeScreenState::componentComplete() {
    if (services() && services()->registration()) {
        connect(services()->registration(), &RegistrationController::stateChanged, this,
                &RegisterCodeScreenState::emailChanged);
    }
    // Bindings may have read an empty e-mail before the services were found, so they are told to
    // read again.
    emit emailChanged();
}

// Stops reading at the sixth digit: "12-34 567" gives "123456", and the 7 is never looked at. Only
// ASCII digits count, not those of other scripts.
QString RegisterCodeScreenState::filterCode(const QString& text) {
    QString digits;
    for (const QChar ch : text) {
        if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) digits += ch;
        if (digits.size() == kCodeLength) break;
    }
    return digits;
}

void RegisterCodeScreenState::setCode(const QString& text) {
    const QString filtered = filterCode(text);
    const bool changed = filtered != m_code;
    m_code = filtered;
    // The input shows what was kept even when it typed more.
    emit codeChanged();
    // Entering the same code again neither clears the error nor submits a second time.
    if (!changed) return;
    setError({});
    if (m_code.size() == kCodeLength) submit();
}

QString RegisterCodeScreenState::email() const {
    if (!services() || !services()->registration()) return {};
    return services()->registration()->state().email.value_or(QString());
}

QString RegisterCodeScreenState::resendLabel() const {
    if (m_countdown > 0) return QStringLiteral("Повторная отправка через %1 с").arg(m_countdown);
    return QStringLiteral("Отправить код повторно");
}

// A restart during a running countdown begins again at the full 60 with a full first interval.
void RegisterCodeScreenState::startCountdown() {
    m_timer.stop();
    m_countdown = kResendSeconds;
    m_timer.start(tickInterval);
    emit countdownChanged();
}

// Counts 60 down to 1 in 59 ticks; the 60th stops the timer and sets 0, the value at which
// canResend turns true.
void RegisterCodeScreenState::tick() {
    if (m_countdown > 1) {
        --m_countdown;
    } else {
        m_timer.stop();
        m_countdown = 0;
    }
    emit countdownChanged();
}

void RegisterCodeScreenState::submit() {
    if (busy()) return;
    if (m_code.size() != kCodeLength) {
        setError(QStringLiteral("Введите код полностью"));
        return;
    }
    QPointer<RegistrationController> registration =
        services() ? services()->registration() : nullptr;
    startSubmission(
        {.work = [registration, code = m_code]() -> QCoro::Task<void> {
             if (!registration) throw std::logic_error("no registration controller");
             return registration->verifyCode(code);
         },
         .errorText = [](std::exception_ptr failure) { return submissionErrorText(failure); },
         .finished =
             [this](bool succeeded) {
                 // The services are looked up anew, as they may have gone while the code was being
                 // checked.
                 if (succeeded && services() && services()->router()) {
                     services()->router()->push(QStringLiteral("/register/profile"));
                 }
                 emit submitted();
             }});
}

void RegisterCodeScreenState::resend() {
    if (m_countdown != 0 || m_resending) return;
    // Set before the coroutine starts: it can run to its end inside this call, for example without
    // a controller, and would then clear the flag before it was set.
    m_resending = true;
    setError({});
    startDetached(runResend());
}

QCoro::Task<void> RegisterCodeScreenState::runResend() {
    const OwnerGuard screen(this);
    QPointer<RegistrationController> registration =
        services() ? services()->registration() : nullptr;
    QString failure;
    try {
        if (!registration) throw std::logic_error("no registration controller");
        co_await registration->resendCode();
    } catch (...) {
        failure = submissionErrorText(std::current_exception(),
                                      QStringLiteral("Не удалось отправить код"));
    }
    // Past this point members are written, so a screen closed during the request ends here.
    if (screen.gone()) co_return;
    m_resending = false;
    // An empty text stands for success; after a failure no countdown starts, so the user can try
    // again at once.
    if (failure.isEmpty()) {
        startCountdown();
    } else {
        setError(failure);
    }
    emit resent();
}

}  // namespace veltro
