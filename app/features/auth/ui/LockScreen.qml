import QtQuick
import QtQuick.Layouts
import Veltro.Core
import Veltro.Auth

// Covers the application while the app lock is engaged.
Rectangle {
    objectName: "lock_screen"
    color: Theme.colors.surface

    LockScreenState { id: state }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        spacing: 0
        LogoTile { lock: true; Layout.alignment: Qt.AlignHCenter }
        Item { Layout.preferredHeight: 24 }
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: "Лумора заблокирован"
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.type.titleLarge
            color: Theme.colors.onSurface
        }
        Item { Layout.preferredHeight: 8 }
        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "Разблокируйте по Face ID или отпечатку"
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.type.bodyMedium
            color: Theme.colors.onSurfaceVariant
        }
        Item { Layout.preferredHeight: 32 }
        AppButton {
            objectName: "lock_unlock"
            text: "Разблокировать"
            busy: state.busy
            spinnerSize: 18
            leading: fingerprint
            onClicked: state.unlock()
        }
        Item { Layout.preferredHeight: 8 }
        TextAction {
            objectName: "lock_logout"
            Layout.fillWidth: true
            text: "Выйти из аккаунта"
            enabled: !state.busy
            onClicked: state.logout()
        }
    }
    Component { id: fingerprint; Icon { name: "fingerprint"; size: 20; color: Theme.colors.onPrimary } }
    // The prompt comes up as soon as the screen shows.
    Component.onCompleted: Qt.callLater(() => state.unlock())
}
