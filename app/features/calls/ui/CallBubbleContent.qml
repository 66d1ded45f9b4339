import QtQuick
import Veltro.Core
import Veltro.Calls

// A call record in the conversation: one line of the call's icon and what became of it.
Row {
    id: content
    property bool video
    property string status: "ended"
    property real durationMs
    property bool own
    property color textColor: Theme.colors.onSurface
    readonly property color shownColor: record.alert ? Theme.colors.error : textColor

    objectName: "call_record"
    spacing: 8

    CallRecordState {
        id: record
        status: content.status
        durationMs: content.durationMs
        own: content.own
    }
    Icon {
        anchors.verticalCenter: parent.verticalCenter
        name: content.video ? "videocam" : "call"
        size: 20
        color: content.shownColor
    }
    Text {
        objectName: "call_record_text"
        anchors.verticalCenter: parent.verticalCenter
        text: record.text
        color: content.shownColor
        font.family: Theme.fontFamily
        font.pixelSize: Theme.type.message
    }
}
