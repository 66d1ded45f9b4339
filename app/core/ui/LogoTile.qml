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
        font.pixelSize: 34 * 4 / 3
        font.weight: Font.ExtraBold
        font.letterSpacing: -1
        color: Theme.colors.onPrimary
    }
    Canvas {
        id: lockIcon
        visible: root.lock
        anchors.centerIn: parent
        width: 44; height: 44
        property color tint: Theme.colors.onPrimary
        onTintChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.strokeStyle = tint
            ctx.lineWidth = 3
            ctx.beginPath()
            ctx.arc(22, 17, 8, Math.PI, 0)
            ctx.lineTo(30, 21)
            ctx.moveTo(14, 21)
            ctx.lineTo(14, 17)
            ctx.stroke()
            ctx.beginPath()
            ctx.rect(9, 21, 26, 18)
            ctx.stroke()
        }
    }
}
