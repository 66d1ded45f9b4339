import QtQuick
import QtQuick.Layouts
import Veltro.Core

// The first screen of a signed-out user.
Rectangle {
    objectName: "welcome_screen"
    color: Theme.colors.surface

    ColumnLayout {
        id: column
        // The free height is shared 2 : 3 above and below the product block.
        readonly property real spare: Math.max(0, height - block.implicitHeight - buttons.implicitHeight)
        anchors.fill: parent
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        anchors.bottomMargin: 32
        spacing: 0

        Item { Layout.preferredHeight: column.spare * 2 / 5 }
        ColumnLayout {
        id: block
        spacing: 0
        Layout.fillWidth: true
        LogoTile { Layout.alignment: Qt.AlignHCenter }
        Item { Layout.preferredHeight: 24 }
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: "Lumora"
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.type.headlineLarge
            font.weight: Font.Bold
            color: Theme.colors.onSurface
        }
        Item { Layout.preferredHeight: 8 }
        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "Быстрый и приватный мессенджер"
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.type.bodyLarge
            color: Theme.colors.onSurfaceVariant
        }
        }
        Item { Layout.fillHeight: true }
        ColumnLayout {
        id: buttons
        spacing: 0
        Layout.fillWidth: true
        AppButton {
            objectName: "welcome_login"
            text: "Войти"
            onClicked: Services.router.push("/login")
        }
        Item { Layout.preferredHeight: 12 }
        AppButton {
            objectName: "welcome_register"
            text: "Создать аккаунт"
            outlined: true
            onClicked: Services.router.push("/register/email")
        }
        }
    }
}
