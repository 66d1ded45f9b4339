import QtQuick
import Veltro.Core
import Veltro.Media
import Veltro.Conversation

// A round video message: the video in a 180-pixel circle, playing muted and repeating from
// the moment the bubble shows; a tap switches the sound once the video shows. Until then (and
// for good when it cannot play) a dark disc with the camera, or a ring while the message is on
// its way. The speaker badge tells whether the sound is on; the pill gives the duration.
Item {
    id: content
    objectName: "video_note_bubble"

    property var message

    implicitWidth: 180
    implicitHeight: 180

    VideoNoteBubbleState {
        id: st
        message: content.message
    }

    // After the first frame the view has drawn.
    Component.onCompleted: Qt.callLater(st.start)

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: "black"
        visible: st.ready
    }

    VideoView {
        objectName: "video_note_surface"
        anchors.fill: parent
        visible: st.ready
        radius: width / 2
        renderer: st.renderer
    }

    Rectangle {
        objectName: "video_note_placeholder"
        anchors.fill: parent
        visible: !st.ready
        radius: width / 2
        color: Qt.rgba(0, 0, 0, 0.87)

        Spinner {
            objectName: "video_note_ring"
            anchors.centerIn: parent
            visible: st.pending
            size: 28
            stroke: 2.5
            color: "white"
        }

        Icon {
            objectName: "video_note_camera"
            anchors.centerIn: parent
            visible: !st.pending
            name: "videocam"
            size: 40
            color: Qt.rgba(1, 1, 1, 0.54)
        }
    }

    Rectangle {
        objectName: "video_note_speaker"
        visible: st.ready
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: 8
        anchors.bottomMargin: 8
        width: 24
        height: 24
        radius: 12
        color: Qt.rgba(0, 0, 0, 0.54)
        Icon {
            objectName: st.muted ? "video_note_speaker_off" : "video_note_speaker_on"
            anchors.centerIn: parent
            name: st.muted ? "volume_off" : "volume_up"
            size: 16
            color: "white"
        }
    }

    Rectangle {
        objectName: "video_note_duration"
        visible: st.durationText !== ""
        anchors.top: parent.top
        anchors.topMargin: 8
        anchors.horizontalCenter: parent.horizontalCenter
        width: durationLabel.implicitWidth + 16
        height: durationLabel.implicitHeight + 4
        radius: 10
        color: Qt.rgba(0, 0, 0, 0.54)
        Text {
            id: durationLabel
            anchors.centerIn: parent
            text: st.durationText
            color: "white"
            font.pointSize: Theme.type.mediaCaptionPoints
        }
    }

    TapHandler {
        onTapped: st.toggleSound()
    }
}
