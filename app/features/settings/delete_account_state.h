#pragma once

#include "core/ui/screen_services.h"
#include "features/auth/ui/form_screen_state.h"

#include <QtQml/qqmlregistration.h>

namespace veltro {

// The delete-account dialog: the password as typed, the busy flag and the error line.
class DeleteAccountState : public FormScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
public:
    explicit DeleteAccountState(ScreenServices* services = nullptr, QObject* parent = nullptr);

    QString password() const { return m_password; }
    void setPassword(const QString& v) {
        assignProperty(this, m_password, v, &DeleteAccountState::passwordChanged);
    }

    // Ignored while a deletion runs; an empty password is sent as it is.
    Q_INVOKABLE void submit();

signals:
    void passwordChanged();
    // The account is gone: the dialog closes.
    void succeeded();

private:
    QString m_password;
};

}  // namespace veltro
