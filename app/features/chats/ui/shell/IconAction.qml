import QtQuick
import QtQuick.Controls.Basic
import Veltro.Core

// A round icon button of a bar, with its tooltip.
ClickArea {
    id: action
    text: tip
    property string iconName
    property string tip
    property color iconColor: Theme.colors.onSurfaceVariant
    implicitWidth: 40
    implicitHeight: 40
    padding: 8
    focusRadius: 20
    ToolTip.visible: hovered && tip.length > 0
    ToolTip.text: tip
    ToolTip.delay: 600
    background: Rectangle {
        radius: width / 2
        color: Theme.colors.onSurface
        opacity: action.pressed ? 0.12 : action.hovered ? 0.08 : 0
    }
    contentItem: Icon {
        name: action.iconName
        color: action.iconColor
    }
}
