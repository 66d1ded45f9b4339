import QtQuick
import Veltro.Core

// A small turning arc shown while something runs.
Item {
    id: root
    property int size: 22
    property real stroke: 2
    property color color: Theme.colors.onPrimary
    implicitWidth: size
    implicitHeight: size

    Canvas {
        id: canvas
        anchors.fill: parent
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.lineWidth = root.stroke
            ctx.strokeStyle = root.color
            ctx.lineCap = "round"
            ctx.beginPath()
            ctx.arc(width / 2, height / 2, (Math.min(width, height) - root.stroke) / 2, 0, Math.PI * 1.5)
            ctx.stroke()
        }
        RotationAnimator on rotation {
            from: 0; to: 360; duration: 900; loops: Animation.Infinite; running: root.visible
        }
    }
    onColorChanged: canvas.requestPaint()
}
