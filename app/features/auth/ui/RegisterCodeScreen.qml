import QtQuick
import QtQuick.Layouts
import Veltro.Core
import Veltro.Auth

// Registration, step two: the code sent to the address.
FormScreen {
    objectName: "register_code_screen"
    title: "Подтверждение"

    RegisterCodeScreenState { id: state }

    Text {
        objectName: "code_sent_to"
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: "Код отправлен на " + state.email
        textFormat: Text.PlainText
        font.family: Theme.fontFamily
        font.pixelSize: Theme.type.bodyLarge
        color: Theme.colors.onSurface
    }
    Item { Layout.preferredHeight: 24 }
    CodeInput {
        id: codeInput
        code: state.code
        onEdited: text => state.code = text
    }
    Item { Layout.preferredHeight: 16; visible: state.error.length > 0 }
    ErrorText { objectName: "code_error"; text: state.error; horizontalAlignment: Text.AlignHCenter }
    Item { Layout.preferredHeight: 24 }
    AppButton {
        objectName: "code_submit"
        text: "Подтвердить"
        busy: state.busy
        onClicked: state.submit()
    }
    Item { Layout.preferredHeight: 8 }
    TextAction {
        objectName: "code_resend"
        Layout.fillWidth: true
        text: state.resendLabel
        enabled: state.canResend
        onClicked: state.resend()
    }

    Component.onCompleted: {
        state.startCountdown()
        Qt.callLater(() => codeInput.input.forceActiveFocus())
    }
}
