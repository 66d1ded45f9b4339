import QtQuick
import Veltro.Core
import Veltro.Chats

// The content pane of the wide layout while no chat is open: the conversation backdrop with a
// centred pill asking to pick a chat.
ChatBackground {
    objectName: "empty_right_panel"

    Rectangle {
        objectName: "empty_right_panel_pill"
        anchors.centerIn: parent
        width: hint.implicitWidth + 32
        height: hint.implicitHeight + 16
        radius: height / 2
        color: Theme.chat.serviceBubble

        Text {
            id: hint
            anchors.centerIn: parent
            text: "Выберите чат, чтобы начать общение"
            textFormat: Text.PlainText
            color: "white"
            font.family: Theme.fontFamily
            font.pixelSize: Theme.type.titleSmall
            font.weight: Font.Medium
        }
    }
}
