import QtQuick
import QtQuick.Layouts
import Veltro.Core

// A thin line between parts of a screen, across it or (`vertical`) down it. In a layout a line
// across fills the width; elsewhere its place sets its length (width, height or anchors).
Rectangle {
    property bool vertical: false
    property real thickness: 1

    implicitWidth: vertical ? thickness : 0
    implicitHeight: vertical ? 0 : thickness
    Layout.fillWidth: !vertical
    color: Theme.colors.outlineVariant
}
