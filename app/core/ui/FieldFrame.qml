import QtQuick
import Veltro.Core

// The frame of a text field: filled without a line, or outlined (1 pixel in the outline colour,
// 2 in the primary colour while focused, the error colour when its value was refused).
Rectangle {
    property bool outlined: false
    property bool focused: false
    property bool failed: false
    radius: 14
    color: outlined ? "transparent" : Theme.colors.surfaceContainerHighest
    border.width: outlined ? (focused ? 2 : 1) : 0
    border.color: failed ? Theme.colors.error : focused ? Theme.colors.primary : Theme.colors.outline
}
