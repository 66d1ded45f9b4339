import QtQuick
import Veltro.Core

// One entry of the message menu: its icon, a 12-pixel gap and the label.
ClickArea {
    id: row
    required property var entry         // {action, key, label, icon}
    objectName: entry.key
    text: entry.label
    leftPadding: 16
    rightPadding: 16
    focusMargin: 0
    background: Rectangle {
        color: row.pressed ? Theme.chat.hoverTint : row.hovered ? Theme.chat.hoverTint : "transparent"
        opacity: row.pressed ? 1 : 0.7
    }
    contentItem: Row {
        spacing: 12
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: row.entry.icon
            size: 20
            color: Theme.colors.onSurfaceVariant
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: row.entry.label
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.type.bodyMedium
            color: Theme.colors.onSurface
        }
    }
}
