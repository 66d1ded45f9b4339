#pragma once

#include "features/auth/ui/form_screen_state.h"

#include <QtQml/qqmlregistration.h>

namespace veltro {

// The sign-in form: login and password, the password's visibility, the field messages of the
// last submission, the busy flag and the error text.
class LoginScreenState : public FormScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString login READ login WRITE setLogin NOTIFY loginChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(bool passwordVisible READ passwordVisible WRITE setPasswordVisible NOTIFY
                   passwordVisibleChanged)
    Q_PROPERTY(QString loginError READ loginError NOTIFY fieldErrorsChanged)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY fieldErrorsChanged)
public:
    explicit LoginScreenState(ScreenServices* services = nullptr, QObject* parent = nullptr);

    QString login() const { return m_login; }
    void setLogin(const QString& v) {
        assignProperty(this, m_login, v, &LoginScreenState::loginChanged);
    }
    QString password() const { return m_password; }
    void setPassword(const QString& v) {
        assignProperty(this, m_password, v, &LoginScreenState::passwordChanged);
    }
    bool passwordVisible() const { return m_passwordVisible; }
    void setPasswordVisible(bool v) {
        assignProperty(this, m_passwordVisible, v, &LoginScreenState::passwordVisibleChanged);
    }
    QString loginError() const { return m_loginError; }
    QString passwordError() const { return m_passwordError; }

    // Validates and signs in; does nothing while a sign-in runs.
    Q_INVOKABLE void submit();

signals:
    void loginChanged();
    void passwordChanged();
    void passwordVisibleChanged();
    void fieldErrorsChanged();
    // A submission ended (with or without success).
    void submitted();

private:
    QString m_login, m_password, m_loginError, m_passwordError;
    bool m_passwordVisible = false;
};

}  // namespace veltro
