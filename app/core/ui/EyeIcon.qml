import QtQuick
import Veltro.Core

// An eye, crossed out when `crossed`.
Canvas {
    id: root
    property bool crossed: false
    property color color: Theme.colors.onSurfaceVariant
    width: 22; height: 22
    onCrossedChanged: requestPaint()
    onColorChanged: requestPaint()
    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        ctx.strokeStyle = color
        ctx.lineWidth = 1.8
        ctx.beginPath()
        ctx.moveTo(2, 11)
        ctx.quadraticCurveTo(11, 1, 20, 11)
        ctx.quadraticCurveTo(11, 21, 2, 11)
        ctx.stroke()
        ctx.beginPath()
        ctx.arc(11, 11, 3.2, 0, Math.PI * 2)
        ctx.stroke()
        if (crossed) {
            ctx.beginPath()
            ctx.moveTo(4, 3)
            ctx.lineTo(18, 19)
            ctx.stroke()
        }
    }
}
