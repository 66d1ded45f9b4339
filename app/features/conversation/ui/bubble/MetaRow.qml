import QtQuick
import Veltro.Core

// The edited mark, the time and the status of a bubble: ticks for own messages, the reader count
// in groups, the eye and the view count in channels. `onMedia` is the white variant for the pill
// over a picture.
Row {
    id: row
    property var values      // the bubble's MessageBubbleState
    property color textColor
    property bool onMedia: false

    readonly property color rowColor: onMedia ? "white"
                                              : Qt.rgba(textColor.r, textColor.g, textColor.b, 0.70)
    readonly property color metaColor: onMedia ? Qt.rgba(1, 1, 1, 0.70) : Theme.chat.metaText
    readonly property color readColor: onMedia ? "white" : Theme.chat.readTick
    readonly property string status: values.status

    spacing: 0
    height: 16

    Text {
        objectName: "edited_label"
        visible: row.values.edited
        anchors.verticalCenter: parent.verticalCenter
        rightPadding: 4
        text: visible ? "изменено" : ""
        textFormat: Text.PlainText
        font.family: Theme.fontFamily
        font.pixelSize: 12
        font.italic: true
        color: row.rowColor
    }
    Text {
        objectName: "bubble_time"
        anchors.verticalCenter: parent.verticalCenter
        text: row.values.time
        textFormat: Text.PlainText
        font.family: Theme.fontFamily
        font.pixelSize: 12
        color: row.rowColor
    }
    Icon {
        id: mark
        objectName: row.status === "views" ? "views" : row.status
        visible: row.status.length > 0
        anchors.verticalCenter: parent.verticalCenter
        // The space before the status sits inside the glyph box.
        width: size + 4
        horizontalAlignment: Text.AlignRight
        name: row.status === "failed" ? "error"
              : row.status === "pending" ? "schedule"
              : row.status === "views" ? "visibility"
              : row.status === "" ? "" : row.values.doubleTick ? "done_all" : "done"
        size: row.status === "failed" || row.values.doubleTick ? 14 : 13
        color: row.status === "failed" ? "#FF5252"
               : row.status === "read" ? row.readColor
               : row.status === "views" ? row.rowColor : row.metaColor
    }
    Text {
        objectName: "bubble_count"
        visible: row.values.count.length > 0
        anchors.verticalCenter: parent.verticalCenter
        leftPadding: 2
        text: row.values.count
        textFormat: Text.PlainText
        font.family: Theme.fontFamily
        font.pixelSize: 12
        color: row.rowColor
    }
}
