import QtQuick
import QtQuick.Layouts
import Veltro.Core
import Veltro.Auth

// Registration, step one: the e-mail address the code goes to.
FormScreen {
    objectName: "register_email_screen"
    title: "Регистрация"

    RegisterEmailScreenState { id: state }

    Text {
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        text: "Укажите email — пришлём код подтверждения"
        textFormat: Text.PlainText
        font.family: Theme.fontFamily
        font.pixelSize: Theme.type.bodyLarge
        color: Theme.colors.onSurface
    }
    Item { Layout.preferredHeight: 16 }
    AppTextField {
        objectName: "email_field"
        label: "Email"
        errorText: state.emailError
        field.inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
        onTextChanged: state.email = text
        onAccepted: state.submit()
        Component.onCompleted: field.forceActiveFocus()
    }
    Item { Layout.preferredHeight: 16; visible: state.error.length > 0 }
    ErrorText { objectName: "email_error"; text: state.error }
    Item { Layout.preferredHeight: 24 }
    AppButton {
        objectName: "email_submit"
        text: "Получить код"
        busy: state.busy
        onClicked: state.submit()
    }
}
