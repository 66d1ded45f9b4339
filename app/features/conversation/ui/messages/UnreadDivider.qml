import QtQuick
import Veltro.Core

// Where the messages the user has not read begin.
Item {
    objectName: "unread_divider"
    implicitHeight: strip.height + 8

    Rectangle {
        id: strip
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        height: label.implicitHeight + 8
        color: Theme.chat.serviceBubble
        Text {
            id: label
            anchors.centerIn: parent
            text: "Непрочитанные сообщения"
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.type.labelMedium
            font.weight: Font.Medium
            color: "white"
        }
    }
}
