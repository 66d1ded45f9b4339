import QtQuick
import Veltro.Core
import Veltro.Conversation

// One photo of the gallery, zoomed and panned by its `PhotoZoomState`: a double tap zooms 2.5
// times around the point (and back), the wheel or a pinch zooms around the pointer, a single tap
// resets a zoomed photo or closes the gallery. Vertical drags of an unzoomed photo go to the
// gallery (`dragMoved`, `dragEnded`); a zoomed photo pans with them instead.
Item {
    id: page
    property var item
    property bool isActive: false
    readonly property bool zoomed: zoom.zoomed
    readonly property alias zoomState: zoom
    signal closeRequested()
    signal dragMoved(real dy)
    signal dragEnded()

    clip: true

    PhotoZoomState {
        id: zoom
        pageSize: Qt.size(page.width, page.height)
        active: page.isActive
        onCloseRequested: page.closeRequested()
    }

    Item {
        id: content
        objectName: "gallery_photo_content"
        width: page.width
        height: page.height
        transform: Matrix4x4 { matrix: zoom.transform }

        GalleryFullImage {
            anchors.fill: parent
            item: page.item
            decodeScale: zoom.decodeScale
        }
    }

    TapHandler {
        onTapped: eventPoint => zoom.tap(eventPoint.position)
    }
    WheelHandler {
        target: null
        orientation: Qt.Vertical
        onWheel: event => zoom.zoomAt(point.position, Math.pow(1.0015, event.angleDelta.y))
    }
    PinchHandler {
        target: null
        property real lastScale: 1
        onActiveChanged: lastScale = 1
        onActiveScaleChanged: {
            zoom.zoomAt(centroid.position, activeScale / lastScale)
            lastScale = activeScale
        }
    }
    // While not zoomed only vertical drags are taken here: sideways ones page.
    DragHandler {
        id: drag
        target: null
        xAxis.enabled: zoom.zoomed
        property point last: Qt.point(0, 0)
        onActiveChanged: {
            last = Qt.point(0, 0)
            if (!active && !zoom.zoomed) page.dragEnded()
        }
        onTranslationChanged: {
            const dx = translation.x - last.x
            const dy = translation.y - last.y
            last = Qt.point(translation.x, translation.y)
            if (zoom.zoomed) zoom.panBy(Qt.point(dx, dy))
            else page.dragMoved(dy)
        }
    }
}
