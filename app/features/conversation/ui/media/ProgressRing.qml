import QtQuick
import Veltro.Core

// A white ring: the part done of `fraction` when `determinate`, else a turning arc.
Item {
    id: ring
    property bool determinate: false
    property real fraction: 0
    property int size: 40
    property real stroke: 3
    property color color: "white"
    implicitWidth: size
    implicitHeight: size
    width: size
    height: size

    Canvas {
        id: arc
        anchors.fill: parent
        visible: ring.determinate
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const radius = (Math.min(width, height) - ring.stroke) / 2
            ctx.lineWidth = ring.stroke
            ctx.lineCap = "round"
            ctx.strokeStyle = Qt.rgba(ring.color.r, ring.color.g, ring.color.b, 0.3)
            ctx.beginPath()
            ctx.arc(width / 2, height / 2, radius, 0, 2 * Math.PI)
            ctx.stroke()
            ctx.strokeStyle = ring.color
            ctx.beginPath()
            ctx.arc(width / 2, height / 2, radius, -Math.PI / 2,
                    -Math.PI / 2 + 2 * Math.PI * Math.max(0, Math.min(1, ring.fraction)))
            ctx.stroke()
        }
    }
    Spinner {
        anchors.fill: parent
        visible: !ring.determinate
        size: ring.size
        stroke: ring.stroke
        color: ring.color
    }
    onFractionChanged: arc.requestPaint()
    onDeterminateChanged: arc.requestPaint()
}
