import QtQuick
import Veltro.Core
import Veltro.Media
import Veltro.Calls

// The running call over the whole window: who, how far the call has come, and its controls.
Rectangle {
    id: screen
    required property CallScreenState call
    readonly property color hangUpRed: "#e53935"
    readonly property color acceptGreen: "#43a047"

    objectName: "call_screen"
    color: "#101418"

    // Nothing under the call screen takes the pointer.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onWheel: wheel => wheel.accepted = true
    }

    // The peer's video covers the screen once it comes; the avatar stands in until then.
    VideoView {
        objectName: "call_remote_video"
        anchors.fill: parent
        visible: screen.call.showsRemoteVideo
        renderer: visible ? screen.call.remoteVideo : null
    }

    // Shades over the peer's video keep the name and the controls readable.
    Rectangle {
        visible: screen.call.showsRemoteVideo
        anchors.top: parent.top
        width: parent.width
        height: 200
        gradient: Gradient {
            GradientStop { position: 0; color: "#99000000" }
            GradientStop { position: 1; color: "#00000000" }
        }
    }
    Rectangle {
        visible: screen.call.showsRemoteVideo
        anchors.bottom: parent.bottom
        width: parent.width
        height: 240
        gradient: Gradient {
            GradientStop { position: 0; color: "#00000000" }
            GradientStop { position: 1; color: "#99000000" }
        }
    }

    VideoView {
        objectName: "call_local_video"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 16
        width: 110
        height: 150
        radius: 12
        mirrored: true
        visible: screen.call.showsLocalVideo
        renderer: visible ? screen.call.localVideo : null
        z: 1
    }

    Rectangle {
        objectName: "call_avatar"
        visible: !screen.call.showsRemoteVideo
        anchors.centerIn: parent
        width: 112
        height: 112
        radius: 56
        color: "#2f5f8f"
        Text {
            anchors.centerIn: parent
            text: screen.call.initial
            color: "white"
            font.family: Theme.fontFamily
            font.pixelSize: Theme.type.display
            font.weight: Font.DemiBold
        }
    }

    Column {
        anchors.top: parent.top
        anchors.topMargin: Math.max(48, parent.height * 0.1)
        anchors.horizontalCenter: parent.horizontalCenter
        // Clear of the own preview in the corner.
        width: parent.width - (screen.call.showsLocalVideo ? 2 * (16 + 110 + 8) : 48)
        spacing: 8
        Text {
            objectName: "call_peer_name"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: screen.call.peerName
            color: "white"
            font.family: Theme.fontFamily
            font.pixelSize: Theme.type.headlineSmall
            font.weight: Font.DemiBold
            elide: Text.ElideRight
        }
        Text {
            objectName: "call_status"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: screen.call.statusText
            color: "#d0d4d8"
            font.family: Theme.fontFamily
            font.pixelSize: Theme.type.message
        }
    }

    Row {
        id: controls
        readonly property int count: children.length
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 48
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: Math.min(48, Math.max(8, (screen.width - 80 * 4) / 5))

        CallRoundButton {
            visible: screen.call.phase === "incoming"
            objectName: "call_reject"
            iconName: "call_end"
            label: "Отклонить"
            fill: screen.hangUpRed
            onClicked: screen.call.reject()
        }
        CallRoundButton {
            visible: screen.call.phase === "incoming"
            objectName: "call_accept"
            iconName: screen.call.video ? "videocam" : "call"
            label: "Принять"
            fill: screen.acceptGreen
            onClicked: screen.call.accept()
        }
        CallRoundButton {
            visible: screen.call.phase === "active"
            objectName: "call_mic"
            iconName: screen.call.micMuted ? "mic_off" : "mic"
            label: "Микро"
            onClicked: screen.call.toggleMic()
        }
        CallRoundButton {
            visible: screen.call.phase === "active" && screen.call.video
            objectName: "call_camera"
            iconName: screen.call.camOff ? "videocam_off" : "videocam"
            label: "Камера"
            onClicked: screen.call.toggleCam()
        }
        CallRoundButton {
            visible: screen.call.phase === "active" && screen.call.video
            objectName: "call_switch_camera"
            iconName: "switch_camera"
            label: "Сменить"
            onClicked: screen.call.switchCamera()
        }
        CallRoundButton {
            visible: screen.call.phase !== "incoming"
            objectName: "call_hangup"
            iconName: "call_end"
            label: "Завершить"
            fill: screen.hangUpRed
            onClicked: screen.call.hangup()
        }
    }
}
