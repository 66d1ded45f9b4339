import QtQuick
import QtQuick.Layouts
import Veltro

// Changing the account's password; a refusal stays in the dialog as its error line.
AccountDialog {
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
        onSucceeded: dialog.closed()
    }
    AppTextField {
        objectName: "current_password_field"
        label: "Текущий пароль"
        password: true
        passwordVisible: false
        onTextChanged: state.currentPassword = text
    }
    AppTextField {
        objectName: "new_password_field"
        label: "Новый пароль"
        password: true
        passwordVisible: false
        onTextChanged: state.newPassword = text
    }
}
