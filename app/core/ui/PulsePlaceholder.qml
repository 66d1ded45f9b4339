import QtQuick
import Veltro.Core

// A rounded box that pulses while content loads, drawn as one picture that fades.
FilledBox {
    id: box
    anchors.fill: parent
    radius: 18
    color: Theme.colors.surfaceContainerHighest
    SequentialAnimation on opacity {
        running: box.visible
        loops: Animation.Infinite
        NumberAnimation { from: 0.5; to: 1.0; duration: 1200; easing.type: Easing.InOutQuad }
        NumberAnimation { from: 1.0; to: 0.5; duration: 1200; easing.type: Easing.InOutQuad }
    }
}
