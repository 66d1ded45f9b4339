import QtQuick
import QtQuick.Controls.Basic
import Veltro.Core
import Veltro.Conversation

// A file message's body: the icon tile (a ring while it is sent), the name over the size, and
// the caption under them. A tap on the row hands the file to the system's default handler;
// only a file with an attachment id reacts.
Item {
    id: content
    objectName: "file_bubble_content"
    property var message                     // MessageRecord of kind file
    property color textColor
    property real maxWidth: 260

    FileBubbleState {
        id: st
        message: content.message
    }

    readonly property real shownWidth: Math.min(260, maxWidth)
    implicitWidth: Math.min(shownWidth, Math.max(row.implicitWidth, caption.visible ? caption.implicitWidth : 0))
    implicitHeight: column.implicitHeight
    width: implicitWidth

    Column {
        id: column
        width: parent.width
        spacing: 4

        Item {
            id: row
            objectName: "file_open"
            readonly property real textWidth: Math.max(nameMeasure.advanceWidth, sizeLine.implicitWidth)
            implicitWidth: Math.min(content.shownWidth, 40 + 10 + Math.ceil(textWidth))
            implicitHeight: Math.max(40, texts.implicitHeight)
            width: parent.width
            height: implicitHeight

            Rectangle {
                id: ripple
                anchors.fill: parent
                anchors.margins: -4
                radius: 10
                color: Qt.rgba(content.textColor.r, content.textColor.g, content.textColor.b, 0.12)
                opacity: tap.pressed ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 150 } }
            }
            Item {
                id: leading
                width: 40
                height: 40
                anchors.verticalCenter: parent.verticalCenter
                Loader {
                    anchors.centerIn: parent
                    active: st.pending
                    sourceComponent: ProgressRing {
                        objectName: "file_progress"
                        size: 22
                        stroke: 2.5
                        color: content.textColor
                    }
                }
                Rectangle {
                    objectName: "file_icon_tile"
                    visible: !st.pending
                    anchors.fill: parent
                    radius: 10
                    color: Qt.rgba(Theme.colors.primary.r, Theme.colors.primary.g, Theme.colors.primary.b, 0.15)
                    Icon {
                        objectName: "file_icon"
                        anchors.centerIn: parent
                        name: st.icon
                        size: 22
                        color: Theme.colors.primary
                    }
                }
            }
            Column {
                id: texts
                x: 50
                width: parent.width - 50
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    objectName: "file_name"
                    width: parent.width
                    text: st.name
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    color: content.textColor
                    font.pixelSize: Theme.type.rowTitle
                    font.weight: Font.Medium
                }
                Text {
                    id: sizeLine
                    objectName: "file_size"
                    text: st.sizeText
                    textFormat: Text.PlainText
                    color: Qt.rgba(content.textColor.r, content.textColor.g, content.textColor.b, 0.70)
                    font.pixelSize: Theme.type.bodySmall
                }
            }
            TextMetrics {
                id: nameMeasure
                text: st.name
                font.pixelSize: Theme.type.rowTitle
                font.weight: Font.Medium
            }
            TapHandler {
                id: tap
                enabled: st.openable
                onTapped: st.open()
            }
            HoverHandler {
                enabled: st.openable
                cursorShape: Qt.PointingHandCursor
            }
        }
        Text {
            id: caption
            objectName: "file_caption"
            visible: st.caption.length > 0
            width: Math.min(content.shownWidth, implicitWidth)
            text: st.caption
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: content.textColor
            font.pixelSize: Theme.type.message
        }
    }
}
