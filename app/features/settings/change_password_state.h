#pragma once

#include "core/ui/screen_services.h"
#include "features/auth/ui/form_screen_state.h"

#include <QtQml/qqmlregistration.h>

namespace veltro {

// The change-password dialog: both passwords as typed, the busy flag and the error line.
class ChangePasswordState : public FormScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString currentPassword READ currentPassword WRITE setCurrentPassword NOTIFY
                   currentPasswordChanged)
    Q_PROPERTY(QString newPassword READ newPassword WRITE setNewPassword NOTIFY newPasswordChanged)
public:
    static constexpr int minimumLength = 8;

    explicit ChangePasswordState(ScreenServices* services = nullptr, QObject* parent = nullptr);

    QString currentPassword() const { return m_current; }
    void setCurrentPassword(const QString& v) {
        assignProperty(this, m_current, v, &ChangePasswordState::currentPasswordChanged);
    }
    QString newPassword() const { return m_new; }
    void setNewPassword(const QString& v) {
        assignProperty(this, m_new, v, &ChangePasswordState::newPasswordChanged);
    }

    // Ignored while a change runs.
    Q_INVOKABLE void submit();

signals:
    void currentPasswordChanged();
    void newPasswordChanged();
    // The password was changed: the dialog closes.
    void succeeded();

private:
    QString m_current, m_new;
};

}  // namespace veltro
