import QtQuick
import Veltro.Core
import Veltro.Media

// Stands in for the playing video page until it is placed in the gallery: the local thumbnail
// (or black) with a play mark. It takes the inputs and gives the signals of the playing page: a
// tap toggles the gallery's controls, vertical drags move the gallery.
Item {
    id: page
    objectName: "gallery_video_page"
    property var item
    property bool isActive: false
    property bool showControls: true
    property string localPath: ""
    property string thumbPath: ""
    property bool pathsReady: true
    signal tap()
    signal dragDy(real dy)
    signal dragEnd()

    LocalMediaImage {
        anchors.fill: parent
        visible: page.thumbPath.length > 0
        path: page.thumbPath
        fit: "contain"
    }
    Icon {
        anchors.centerIn: parent
        name: "play_circle_filled"
        size: 72
        color: "white"
        opacity: page.showControls ? 0.9 : 0
    }
    TapHandler { onTapped: page.tap() }
    DragHandler {
        target: null
        xAxis.enabled: false
        property real last: 0
        onActiveChanged: {
            last = 0
            if (!active) page.dragEnd()
        }
        onTranslationChanged: {
            page.dragDy(translation.y - last)
            last = translation.y
        }
    }
}
