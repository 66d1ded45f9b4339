import QtQuick
import Veltro.Core

// The mark of the keyboard focus: a 2-pixel ring in the primary colour, `margin` inside its parent
// (negative: outside), following the parent's corner radius.
Rectangle {
    property real cornerRadius: 0
    property real margin: -3
    anchors.fill: parent
    anchors.margins: margin
    radius: cornerRadius > 0 ? Math.max(0, cornerRadius - margin) : 0
    color: "transparent"
    border.width: 2
    border.color: Theme.colors.primary
    z: 100
}
