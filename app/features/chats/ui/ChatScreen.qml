import QtQuick
import Veltro.Core

// Stand-in for the conversation until it arrives: shows the chat's title or id.
Rectangle {
    objectName: "chat_screen"
    property string chatId
    property var title: null
    color: Theme.colors.surface
    Text {
        anchors.centerIn: parent
        text: parent.title !== null && parent.title !== undefined ? parent.title : parent.chatId
        textFormat: Text.PlainText
        font.family: Theme.fontFamily
        color: Theme.colors.onSurface
    }
}
