import QtQuick
import QtQuick.Controls.Basic
import Veltro.Core

// One round button of the input row, 44 × 44, with its icon and tooltip.
ClickArea {
    id: button
    text: tooltip
    property string iconName
    property string tooltip
    property color iconColor: Theme.colors.onSurfaceVariant
    property color fill: "transparent"

    implicitWidth: 44
    implicitHeight: 44
    padding: 0
    focusRadius: 22
    ToolTip.visible: hovered && tooltip.length > 0
    ToolTip.text: tooltip
    ToolTip.delay: 600
    background: Rectangle {
        radius: width / 2
        color: button.fill
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: Theme.colors.onSurface
            opacity: button.pressed ? 0.1 : button.hovered ? 0.05 : 0
        }
    }
    contentItem: Icon {
        name: button.iconName
        size: 24
        color: button.iconColor
    }
}
