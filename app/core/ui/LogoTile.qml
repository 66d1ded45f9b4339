import QtQuick
import Veltro.Core

// The product's tile: 96 square, radius 28, primary colour, monogram "lm" (or a lock).
Rectangle {
    id: root
    property bool lock: false
    width: 96; height: 96
    radius: 28
    color: Theme.colors.primary

    Text {
        visible: !root.lock
        anchors.centerIn: parent
        text: "lm"
        textFormat: Text.PlainText
        font.family: Theme.fontFamily
        font.pixelSize: Theme.type.logo
        font.weight: Font.ExtraBold
        font.letterSpacing: -1
        color: Theme.colors.onPrimary
    }
    Icon {
        visible: root.lock
        anchors.centerIn: parent
        name: "lock_outline"
        size: 44
        color: Theme.colors.onPrimary
    }
}
