import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltro.Core
import Veltro.Admin

// An announcement to every user, asked first; the button is disabled while it is sent.
Item {
    id: root
    objectName: "admin_broadcast"

    AdminBroadcastState {
        id: broadcast
        onConfirmationRequested: question => {
            confirm.text = question
            confirm.answer = false
            confirm.open()
        }
    }

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: column
            width: Math.min(560, parent.width - 48)
            x: (parent.width - width) / 2
            y: 24
            spacing: 16
            Text {
                Layout.fillWidth: true
                text: "Объявление всем пользователям"
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: Theme.type.titleLarge
                font.weight: Font.DemiBold
                color: Theme.colors.onSurface
            }
            Text {
                Layout.fillWidth: true
                text: "Текст придёт каждому в личный чат от сервис-аккаунта «veltro»."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: Theme.type.bodyMedium
                color: Theme.colors.onSurfaceVariant
            }
            AppTextArea {
                id: field
                objectName: "admin_broadcast_text"
                Layout.fillWidth: true
                outlined: true
                maximumLines: 8
                maximumLength: 4096
                field.placeholderText: "Текст объявления…"
                field.placeholderTextColor: Theme.colors.onSurfaceVariant
                text: broadcast.text
                minimumLines: 3
                onTextChanged: broadcast.text = text
            }
            AppButton {
                objectName: "admin_broadcast_send"
                Layout.fillWidth: false
                Layout.preferredWidth: implicitWidth + 48
                text: "Отправить всем"
                busy: broadcast.busy
                spinnerSize: 18
                leading: Component { Icon { name: "campaign"; size: 20; color: Theme.colors.onPrimary } }
                onClicked: broadcast.send()
            }
        }
    }

    AppDialog {
        id: confirm
        objectName: "admin_broadcast_dialog"
        property string text
        property bool answer: false
        title: "Отправить всем?"
        confirmText: "Отправить"
        confirmKey: "admin_broadcast_confirm"
        onConfirmed: {
            answer = true
            close()
        }
        onClosed: broadcast.answer(answer)
        Text {
            Layout.fillWidth: true
            text: confirm.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.type.bodyMedium
            color: Theme.colors.onSurfaceVariant
        }
    }
}
