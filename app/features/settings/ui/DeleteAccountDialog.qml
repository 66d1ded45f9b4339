import QtQuick
import QtQuick.Layouts
import Veltro.Core
import Veltro.Settings

// Deleting the account after the password; the router leaves the signed-in screens afterwards.
AppDialog {
    id: dialog
    objectName: "delete_account_dialog"
    title: "Удалить аккаунт"
    confirmText: "Удалить навсегда"
    confirmKey: "delete_account_submit"
    destructive: true
    busy: state.busy
    error: state.error
    onConfirmed: state.submit()

    DeleteAccountState {
        id: state
        onSucceeded: dialog.close()
    }
    Text {
        text: "Аккаунт и все ваши сообщения будут удалены безвозвратно. Подтвердите паролем."
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.family: Theme.fontFamily
        font.pixelSize: Theme.type.bodyMedium
        color: Theme.colors.onSurfaceVariant
        Layout.fillWidth: true
    }
    AppTextField {
        objectName: "delete_password_field"
        label: "Пароль"
        password: true
        onToggleVisibility: passwordVisible = !passwordVisible
        onTextChanged: state.password = text
    }
}
