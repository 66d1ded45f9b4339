import QtQuick
import QtQuick.Layouts
import Veltro.Core
import Veltro.Auth

// The sign-in form.
FormScreen {
    objectName: "login_screen"
    title: "Вход"

    LoginScreenState { id: state }

    AppTextField {
        id: loginField
        objectName: "login_field"
        label: "Email или имя пользователя"
        errorText: state.loginError
        onTextChanged: state.login = text
        onAccepted: passwordField.field.forceActiveFocus()
        Component.onCompleted: field.forceActiveFocus()
    }
    Item { Layout.preferredHeight: 16 }
    AppTextField {
        id: passwordField
        objectName: "password_field"
        label: "Пароль"
        password: true
        passwordVisible: state.passwordVisible
        errorText: state.passwordError
        onTextChanged: state.password = text
        onToggleVisibility: state.passwordVisible = !state.passwordVisible
        onAccepted: state.submit()
    }
    Item { Layout.preferredHeight: 16; visible: state.error.length > 0 }
    ErrorText { objectName: "login_error"; text: state.error }
    Item { Layout.preferredHeight: 24 }
    AppButton {
        objectName: "login_submit"
        text: "Войти"
        busy: state.busy
        onClicked: state.submit()
    }
}
