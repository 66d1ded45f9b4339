import QtQuick
import QtQuick.Controls.Basic
import Veltro.Core
import Veltro.Conversation

// A voice message's body: the play and pause button (a ring while the message is on its way
// or a playback is being prepared), the progress bar and the time, all in the bubble's text
// colour.
Item {
    id: content
    objectName: "voice_bubble"

    property var message
    property color textColor: Theme.colors.onSurface

    implicitWidth: 240
    implicitHeight: 40

    VoiceBubbleState {
        id: st
        message: content.message
    }

    Item {
        id: slot
        width: 40
        height: 40

        Spinner {
            objectName: "voice_ring"
            anchors.centerIn: parent
            visible: st.busy
            size: 22
            stroke: 2.5
            color: content.textColor
        }

        ClickArea {
            objectName: "voice_play_toggle"
            text: st.playing ? "Пауза" : "Воспроизвести"
            anchors.centerIn: parent
            visible: !st.busy
            width: 36
            height: 36
            padding: 0
            focusRadius: 18
            contentItem: Icon {
                objectName: st.playing ? "voice_pause_icon" : "voice_play_icon"
                name: st.playing ? "pause_circle_filled" : "play_circle_filled"
                size: 36
                color: content.textColor
            }
            onClicked: st.toggle()
        }
    }

    Column {
        x: slot.width + 8
        width: content.width - x
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4

        Rectangle {
            objectName: "voice_progress"
            width: parent.width
            height: 4
            radius: 2
            color: Qt.rgba(content.textColor.r, content.textColor.g, content.textColor.b, 0.25)
            Rectangle {
                objectName: "voice_progress_fill"
                width: parent.width * st.progress
                height: parent.height
                radius: parent.radius
                color: content.textColor
            }
        }

        Text {
            objectName: "voice_time"
            text: st.timeText
            font.pointSize: Theme.type.mediaTextPoints
            color: Qt.rgba(content.textColor.r, content.textColor.g, content.textColor.b, 0.8)
        }
    }
}
