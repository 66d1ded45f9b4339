import QtQuick
import QtQuick.Controls.Basic
import Veltro.Core
import Veltro.Media

// One video page of the media gallery: the video whole inside the page on black, a play and
// pause button in the middle and a bar with the times and a slider at the bottom while the
// controls show. The owner hands over the item and its local paths; the page plays only while
// it is the current one. A tap asks the owner to show or hide the controls; vertical drags are
// handed on so that the owner can move the gallery and close it.
Item {
    id: page
    objectName: "gallery_video_page"

    property var item: null            // a gallery item: attachmentId, clientMsgId
    property bool isActive: false
    property bool showControls: true
    property string localPath: ""
    property string thumbPath: ""
    property bool pathsReady: true     // false while the owner is still looking the paths up

    signal tap()
    signal dragDy(real dy)
    signal dragEnd()

    GalleryVideoPageState {
        id: st
        attachmentId: page.item && page.item.attachmentId ? page.item.attachmentId : ""
        localPath: page.localPath
        thumbPath: page.thumbPath
        pathsReady: page.pathsReady
        isActive: page.isActive
    }

    readonly property bool controlsShown: st.ready && page.showControls && st.error === ""

    Text {
        objectName: "gallery_video_error"
        anchors.centerIn: parent
        width: parent.width - 48
        visible: st.error !== ""
        text: st.error
        color: Qt.rgba(1, 1, 1, 0.7)
        font.pixelSize: Theme.type.message
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }

    VideoView {
        objectName: "gallery_video_surface"
        anchors.fill: parent
        visible: st.error === "" && st.ready
        contain: true
        renderer: st.renderer
    }

    Image {
        objectName: "gallery_video_thumb"
        anchors.fill: parent
        visible: st.error === "" && !st.ready && page.thumbPath !== ""
        source: page.thumbPath !== "" ? "file://" + page.thumbPath : ""
        sourceSize.width: Math.ceil(width * Screen.devicePixelRatio)
        fillMode: Image.PreserveAspectFit
        asynchronous: true
    }

    Spinner {
        objectName: "gallery_video_spinner"
        anchors.centerIn: parent
        visible: st.error === "" && !st.ready && page.thumbPath === ""
        size: 36
        stroke: 3
        color: "white"
    }

    TapHandler {
        onTapped: page.tap()
    }

    DragHandler {
        id: verticalDrag
        target: null
        xAxis.enabled: false
        property real lastY: 0
        onActiveChanged: {
            lastY = 0
            if (!active) page.dragEnd()
        }
        onTranslationChanged: {
            page.dragDy(translation.y - lastY)
            lastY = translation.y
        }
    }

    ClickArea {
        objectName: "gallery_video_toggle"
        text: st.playing ? "Пауза" : "Воспроизвести"
        anchors.centerIn: parent
        width: 72
        height: 72
        focusRadius: 36
        visible: page.controlsShown
        contentItem: Icon {
            name: st.playing ? "pause_circle_filled" : "play_circle_filled"
            size: 72
            color: Qt.rgba(1, 1, 1, 0.9)
        }
        onClicked: st.togglePlay()
    }

    Row {
        objectName: "gallery_video_bar"
        visible: page.controlsShown
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.bottomMargin: 16
        height: 32
        spacing: 8

        Text {
            id: positionText
            objectName: "gallery_video_position"
            anchors.verticalCenter: parent.verticalCenter
            text: st.positionText
            color: "white"
            font.pixelSize: Theme.type.bodySmall
        }

        Slider {
            id: slider
            objectName: "gallery_video_slider"
            Accessible.name: "Перемотка"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - positionText.width - durationText.width - 2 * parent.spacing
            from: 0
            to: 1
            Binding on value {
                when: !slider.pressed
                value: st.progress
            }
            onMoved: st.dragTo(value)
            onPressedChanged: if (!pressed) st.seek(value)
            background: Rectangle {
                x: slider.leftPadding
                y: slider.topPadding + slider.availableHeight / 2 - height / 2
                width: slider.availableWidth
                height: 2.5
                radius: 1.25
                color: Qt.rgba(1, 1, 1, 0.24)
                Rectangle {
                    width: slider.visualPosition * parent.width
                    height: parent.height
                    radius: parent.radius
                    color: "white"
                }
            }
            handle: Rectangle {
                x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
                y: slider.topPadding + slider.availableHeight / 2 - height / 2
                width: 12
                height: 12
                radius: 6
                color: "white"
            }
        }

        Text {
            id: durationText
            objectName: "gallery_video_duration"
            anchors.verticalCenter: parent.verticalCenter
            text: st.durationText
            color: "white"
            font.pixelSize: Theme.type.bodySmall
        }
    }
}
