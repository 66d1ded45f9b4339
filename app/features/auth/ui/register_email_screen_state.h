#pragma once

#include "features/auth/ui/form_screen_state.h"

#include <QtQml/qqmlregistration.h>

namespace veltro {

// The e-mail step: the address, its field message, busy flag and error text.
class RegisterEmailScreenState : public FormScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString emailError READ emailError NOTIFY fieldErrorsChanged)
public:
    explicit RegisterEmailScreenState(ScreenServices* services = nullptr,
                                      QObject* parent = nullptr);

    QString email() const { return m_email; }
    void setEmail(const QString& v) {
        assignProperty(this, m_email, v, &RegisterEmailScreenState::emailChanged);
    }
    QString emailError() const { return m_emailError; }

    // Validates, asks for a code and goes on to the code step.
    Q_INVOKABLE void submit();

signals:
    void emailChanged();
    void fieldErrorsChanged();
    void submitted();

private:
    QString m_email, m_emailError;
};

}  // namespace veltro
