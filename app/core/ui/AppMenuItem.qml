import QtQuick
import QtQuick.Controls.Basic
import Veltro.Core

// One 48-pixel entry of a menu: its icon, a 12-pixel gap and its `text`, which is also what a
// screen reader calls it.
MenuItem {
    id: item
    property string iconName

    height: 48
    leftPadding: 16
    rightPadding: 16
    // Bound, not left to the control: see ClickArea.
    Accessible.name: text
    contentItem: Row {
        spacing: 12
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: item.iconName
            size: 20
            color: Theme.colors.onSurfaceVariant
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: item.text
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.type.bodyMedium
            color: Theme.colors.onSurface
        }
    }
    background: Rectangle {
        color: item.highlighted ? Theme.chat.hoverTint : "transparent"
    }
}
