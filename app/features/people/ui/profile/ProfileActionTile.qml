import QtQuick
import Veltro.Core

// One tile of the profile sheet's action row: an icon above a small label, in the primary
// colour.
ClickArea {
    id: tile
    text: label
    property string iconName
    property string label

    implicitHeight: 64
    focusRadius: 12
    contentItem: Column {
        spacing: 4
        topPadding: 10
        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: tile.iconName
            size: 24
            color: Theme.colors.primary
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, tile.width - 8)
            text: tile.label
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.family: Theme.fontFamily
            font.pixelSize: Theme.type.labelMedium
            font.weight: Font.Medium
            color: Theme.colors.primary
        }
    }
    background: Rectangle {
        radius: 12
        color: Theme.colors.primary
        opacity: tile.down ? 0.12 : tile.hovered ? 0.08 : 0.04
    }
}
