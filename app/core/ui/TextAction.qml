import QtQuick
import Veltro.Core

// A text button in the primary colour.
ClickArea {
    id: control
    focusRadius: 14
    font.family: Theme.fontFamily
    font.pixelSize: Theme.type.rowTitle
    font.weight: Font.Medium
    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        horizontalAlignment: Text.AlignHCenter
        color: control.enabled ? Theme.colors.primary : Theme.colors.onSurfaceVariant
        opacity: control.enabled ? 1.0 : 0.7
    }
    background: Rectangle {
        radius: 14
        color: Theme.colors.primary
        opacity: control.down ? 0.12 : control.hovered ? 0.08 : 0
    }
}
