import QtQuick
import QtQuick.Layouts
import Veltro.Core

// The conversation's placeholder until the conversation itself arrives: the chat's title (or
// its id when none was given) and the way back to the chat list.
Rectangle {
    id: screen
    objectName: "chat_screen"
    property string chatId
    property var title: null
    color: Theme.colors.surface

    readonly property string shownTitle: title !== null && title !== undefined && title !== "" ? title : chatId

    RowLayout {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 56
        anchors.leftMargin: 4
        anchors.rightMargin: 16
        spacing: 4
        ClickArea {
            objectName: "chat_back"
            Layout.preferredWidth: 48
            Layout.preferredHeight: 48
            focusRadius: 24
            focusMargin: 2
            onClicked: {
                if (!Services.router.pop()) Services.router.go("/chats")
            }
            contentItem: Icon {
                name: "arrow_back"
                color: Theme.colors.onSurface
            }
        }
        Text {
            objectName: "chat_title"
            text: screen.shownTitle
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: 18
            font.weight: Font.DemiBold
            color: Theme.colors.onSurface
            elide: Text.ElideRight
            Layout.fillWidth: true
            Layout.leftMargin: 8
        }
    }
    Rectangle {
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        height: 1
        color: Theme.colors.outlineVariant
    }
}
