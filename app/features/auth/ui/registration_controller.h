#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

namespace veltro {

class AuthApi;

// What the three registration steps carry from screen to screen.
struct RegistrationState {
    std::optional<QString> email;
    std::optional<QString> requestId;
    std::optional<QString> registrationToken;

    // A given value replaces its field; an absent one keeps it.
    RegistrationState copyWith(std::optional<QString> email = std::nullopt,
                               std::optional<QString> requestId = std::nullopt,
                               std::optional<QString> registrationToken = std::nullopt) const {
        return {email ? email : this->email, requestId ? requestId : this->requestId,
                registrationToken ? registrationToken : this->registrationToken};
    }
};

class RegistrationStateError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// Holds the registration state across the e-mail, code and profile screens until `reset`.
// API failures reach the caller and leave the state as it was.
class RegistrationController : public QObject {
    Q_OBJECT
public:
    explicit RegistrationController(std::shared_ptr<AuthApi> api, QObject* parent = nullptr);

    const RegistrationState& state() const { return m_state; }

    QCoro::Task<void> requestCode(QString email);
    // Without an e-mail nothing happens.
    QCoro::Task<void> resendCode();
    // Fails with RegistrationStateError "requestId отсутствует" when no code was requested.
    QCoro::Task<void> verifyCode(QString code);
    void reset();

signals:
    void stateChanged();

private:
    void setState(RegistrationState state);

    std::shared_ptr<AuthApi> m_api;
    RegistrationState m_state;
};

}  // namespace veltro
