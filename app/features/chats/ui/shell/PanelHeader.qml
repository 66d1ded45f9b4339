import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltro.Core
import Veltro.Chats
import Veltro.Media

// The wide list's header: the product's title, the signed-in user's avatar leading to the
// settings, and the search field below.
ColumnLayout {
    id: header
    objectName: "panel_header"
    property string userName
    property string userId
    property string userAvatarKey
    spacing: 6

    RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: 12
        Layout.leftMargin: 16
        Layout.rightMargin: 12
        Text {
            text: "Lumora"
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.type.panelTitle
            font.weight: Font.Bold
            color: Theme.colors.onSurface
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
        ClickArea {
            id: avatarButton
            objectName: "panel_settings"
            implicitWidth: 36
            implicitHeight: 36
            padding: 0
            focusRadius: 18
            ToolTip.visible: hovered
            text: "Настройки"
            ToolTip.text: text
            ToolTip.delay: 600
            onClicked: Services.router.push("/settings")
            contentItem: UserAvatar {
                name: header.userName
                seed: header.userId
                avatarKey: header.userAvatarKey
                radiusPx: 18
            }
        }
    }
    ChatSearchField {
        autofocus: false
        Layout.fillWidth: true
        Layout.leftMargin: 12
        Layout.rightMargin: 12
        Layout.bottomMargin: 8
    }
}
