import QtQuick
import QtQuick.Layouts
import Veltro

// The first screen of a signed-out user.
Rectangle {
    objectName: "welcome_screen"
    color: Theme.colors.surface

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        anchors.bottomMargin: 32
        spacing: 0

        Item { Layout.fillHeight: true; Layout.verticalStretchFactor: 2 }
        LogoTile { Layout.alignment: Qt.AlignHCenter }
        Item { Layout.preferredHeight: 24 }
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: "Lumora"
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: 32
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
            font.pixelSize: 16
            color: Theme.colors.onSurfaceVariant
        }
        Item { Layout.fillHeight: true; Layout.verticalStretchFactor: 3 }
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
