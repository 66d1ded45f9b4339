import QtQuick
import Veltro.Conversation

// The upload of a pending picture: a dimmed layer with a ring showing the upload's fraction,
// or turning while there is no fraction to show.
Rectangle {
    id: overlay
    objectName: "media_progress"
    property string clientMsgId
    readonly property bool determinate: progress.determinate
    readonly property real fraction: progress.fraction
    color: Qt.rgba(0, 0, 0, 0.38)

    UploadProgressWatch {
        id: progress
        clientMsgId: overlay.clientMsgId
    }
    ProgressRing {
        objectName: "media_progress_ring"
        anchors.centerIn: parent
        size: 40
        stroke: 3
        determinate: progress.determinate
        fraction: progress.fraction
    }
}
