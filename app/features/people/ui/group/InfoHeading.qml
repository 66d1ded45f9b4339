import QtQuick
import QtQuick.Layouts
import Veltro.Core
import Veltro.People

// The avatar, the title and the muted count line at the top of an information screen.
ColumnLayout {
    id: heading
    property string chatId
    property string title
    property string avatarKey
    property bool editable: false
    property string countText
    Layout.fillWidth: true
    spacing: 4

    EditableChatAvatar {
        chatId: heading.chatId
        title: heading.title
        avatarKey: heading.avatarKey
        editable: heading.editable
        size: 44
        Layout.alignment: Qt.AlignHCenter
        Layout.bottomMargin: 8
    }
    Text {
        objectName: "info_title"
        text: heading.title
        textFormat: Text.PlainText
        font.family: Theme.fontFamily
        font.pixelSize: Theme.type.heading
        font.weight: Font.DemiBold
        color: Theme.colors.onSurface
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
    }
    Text {
        objectName: "info_count"
        text: heading.countText
        textFormat: Text.PlainText
        font.family: Theme.fontFamily
        font.pixelSize: Theme.type.bodyMedium
        color: Theme.colors.onSurfaceVariant
        horizontalAlignment: Text.AlignHCenter
        Layout.fillWidth: true
    }
}
