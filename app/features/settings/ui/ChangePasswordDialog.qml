import QtQuick
import QtQuick.Layouts
import Veltro.Core
import Veltro.Settings

// Changing the account's password; a refusal stays in the dialog as its error line.
AppDialog {
    id: dialog
    objectName: "change_password_dialog"
    title: "Смена пароля"
    confirmText: "Сменить"
    confirmKey: "change_password_submit"
    busy: state.busy
    error: state.error
    onConfirmed: state.submit()

    ChangePasswordState {
        id: state
        onSucceeded: dialog.close()
    }
    AppTextField {
        objectName: "current_password_field"
        label: "Текущий пароль"
        password: true
        onToggleVisibility: passwordVisible = !passwordVisible
        onTextChanged: state.currentPassword = text
    }
    AppTextField {
        objectName: "new_password_field"
        label: "Новый пароль"
        password: true
        onToggleVisibility: passwordVisible = !passwordVisible
        onTextChanged: state.newPassword = text
    }
}
