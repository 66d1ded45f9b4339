import QtQuick
import Veltro.Core

// A full-width action of the profile sheet, icon and label side by side: filled when
// `primary`, otherwise outlined in the primary colour, or in the error colour when
// `destructive`, its border at 40 % opacity.
AppButton {
    id: action
    property string iconName
    property bool primary: false
    property bool destructive: false

    outlined: !primary
    tint: destructive ? Theme.colors.error : Theme.colors.primary
    leading: Component {
        Icon { name: action.iconName; size: 20; color: action.foreground }
    }
    background: Rectangle {
        radius: 14
        color: action.primary ? Theme.colors.primary : "transparent"
        border.width: action.primary ? 0 : 1
        border.color: Qt.rgba(action.tint.r, action.tint.g, action.tint.b, 0.4)
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: action.foreground
            opacity: action.down ? 0.12 : action.hovered ? 0.08 : 0
        }
    }
}
