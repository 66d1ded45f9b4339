import QtQuick
import Veltro.Core

// One chip of the folder strip: selected chips are filled, the others outlined.
ClickArea {
    id: chip
    text: label
    property string label
    property bool selected: false
    property string iconName  // shown before the label (the action chip)
    property bool editable: false
    signal edit()

    implicitHeight: 32
    leftPadding: iconName.length > 0 ? 8 : 14
    rightPadding: 14
    focusRadius: 8
    onPressAndHold: if (editable) edit()
    background: Rectangle {
        radius: 8
        color: chip.selected ? Theme.colors.secondaryContainer : "transparent"
        border.width: chip.selected ? 0 : 1
        border.color: Theme.colors.outlineVariant
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: Theme.colors.onSurface
            opacity: chip.down ? 0.10 : chip.hovered ? 0.05 : 0
        }
    }
    contentItem: Row {
        spacing: 6
        Icon {
            visible: chip.iconName.length > 0
            name: chip.iconName
            size: 18
            color: Theme.colors.primary
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: chip.label
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.type.titleSmall
            font.weight: Font.Medium
            color: chip.selected ? Theme.colors.onSecondaryContainer : Theme.colors.onSurfaceVariant
        }
    }
}
