import QtQuick
import QtQuick.Layouts
import Veltro.Core
import Veltro.Auth
import Veltro.Settings

// Linking a verified phone number by a code, and unlinking it. One of three views shows: the
// linked number, the code input once a code was sent, or the number input.
FormScreen {
    id: screen
    objectName: "phone_verify_screen"
    title: "Поиск по номеру"
    sideMargin: 16

    PhoneVerifyScreenState { id: state }

    // The number input.
    ColumnLayout {
        visible: state.view === "input"
        Layout.fillWidth: true
        spacing: 12
        AppTextField {
            objectName: "phone_input"
            label: "Номер телефона"
            outlined: true
            field.placeholderText: "+7 900 000-00-00"
            field.maximumLength: 32
            field.inputMethodHints: Qt.ImhDialableCharactersOnly
            text: state.phone
            onTextChanged: state.phone = text
        }
        Text {
            text: "Код придёт в ваш Telegram на этот номер."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.type.bodyMedium
            color: Theme.colors.onSurfaceVariant
            Layout.fillWidth: true
        }
        AppButton {
            objectName: "phone_request_code"
            text: "Получить код"
            busy: state.busy
            spinnerSize: 20
            onClicked: state.requestCode()
        }
    }

    // The code input.
    ColumnLayout {
        visible: state.view === "code"
        Layout.fillWidth: true
        spacing: 12
        Text {
            objectName: "phone_code_sent_to"
            text: "Код отправлен на " + state.phone.trim()
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.type.bodyMedium
            color: Theme.colors.onSurface
            Layout.fillWidth: true
        }
        AppTextField {
            id: codeField
            objectName: "phone_code_input"
            label: "Код из Telegram"
            outlined: true
            field.placeholderText: "6 цифр"
            field.inputMethodHints: Qt.ImhDigitsOnly
            text: state.code
            onTextChanged: {
                state.code = text
                if (text !== state.code) text = state.code
            }
        }
        AppCheckBox {
            objectName: "phone_discoverable_check"
            checked: state.discoverable
            onToggled: state.discoverable = checked
            text: "Разрешить находить меня по номеру телефона"
            Layout.fillWidth: true
        }
        AppButton {
            objectName: "phone_verify"
            text: "Подтвердить"
            busy: state.busy
            spinnerSize: 20
            onClicked: state.verify()
        }
        TextAction {
            objectName: "phone_resend"
            text: state.resendText
            enabled: state.canResend
            Layout.fillWidth: true
            onClicked: state.requestCode()
        }
    }

    // The linked number.
    ColumnLayout {
        visible: state.view === "linked"
        Layout.fillWidth: true
        spacing: 0
        RowLayout {
            Layout.fillWidth: true
            spacing: 16
            Icon { name: "phone" }
            ColumnLayout {
                spacing: 2
                Layout.fillWidth: true
                Text {
                    objectName: "phone_masked"
                    text: state.linkedTitle
                    textFormat: Text.PlainText
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.type.titleMedium
                    font.weight: Font.DemiBold
                    color: Theme.colors.onSurface
                }
                Row {
                    spacing: 4
                    Icon { name: "verified"; size: 16; color: Theme.colors.primary }
                    Text {
                        text: "подтверждён"
                        textFormat: Text.PlainText
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.type.subtitle
                        color: Theme.colors.primary
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
        }
        Item { Layout.preferredHeight: 20 }
        AppButton {
            objectName: "phone_unlink"
            outlined: true
            tint: Theme.colors.error
            text: "Отвязать номер"
            busy: state.busy
            spinnerSize: 18
            leading: Component { Icon { name: "link_off"; size: 20; color: Theme.colors.error } }
            onClicked: confirm.open()
        }
    }

    Item { Layout.preferredHeight: 16; visible: state.error.length > 0 }
    ErrorText { objectName: "phone_error"; text: state.error }

    // The confirmation before unlinking; dismissing it counts as no.
    AppDialog {
        id: confirm
        objectName: "phone_unlink_dialog"
        title: "Отвязать номер"
        confirmText: "Отвязать"
        confirmKey: "phone_unlink_confirm"
        destructive: true
        onConfirmed: {
            close()
            state.unlink()
        }
        Text {
            text: "Номер телефона будет отвязан от аккаунта, и вас перестанут находить по нему. Продолжить?"
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.type.bodyMedium
            color: Theme.colors.onSurfaceVariant
            Layout.fillWidth: true
        }
    }
}
