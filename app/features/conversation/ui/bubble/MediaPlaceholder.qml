import QtQuick
import Veltro.Core

// The media-style body of a photo, a video or an album until their own views arrive: the header
// parts above, a neutral box with the kind, and the caption with the time below it, or the time
// in a pill over the box when there is no caption.
Column {
    id: root
    property var values        // the bubble's MessageBubbleState
    property var message
    property string senderName
    property bool hasHeader
    property color textColor
    signal profileRequested(string userId)
    signal scrollToSeqRequested(var seq)

    readonly property bool hasCaption: values.bodyText.length > 0

    Loader {
        active: root.hasHeader
        visible: active
        x: 8
        sourceComponent: Item {
            implicitWidth: header.implicitWidth
            implicitHeight: header.implicitHeight + 8
            BubbleHeader {
                id: header
                y: 6
                values: root.values
                message: root.message
                senderName: root.senderName
                textColor: root.textColor
                maxWidth: root.width - 16
                onProfileRequested: (userId) => root.profileRequested(userId)
                onScrollToSeqRequested: (seq) => root.scrollToSeqRequested(seq)
            }
        }
    }

    Item {
        width: root.width
        height: Math.round(root.width * 0.62)
        Rectangle {
            objectName: "media_placeholder"
            anchors.fill: parent
            anchors.margins: 4
            radius: 14
            color: Qt.rgba(root.textColor.r, root.textColor.g, root.textColor.b, 0.08)
            KindPlaceholder {
                anchors.centerIn: parent
                icon: root.values.placeholderIcon
                word: root.values.placeholder
                color: root.textColor
                maxWidth: parent.width - 16
            }
        }
        Rectangle {
            objectName: "media_time_pill"
            visible: !root.hasCaption
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 6 + 4
            width: pillRow.width + 16
            height: pillRow.height + 6
            radius: height / 2
            color: Qt.rgba(0, 0, 0, 0.45)
            MetaRow {
                id: pillRow
                anchors.centerIn: parent
                values: root.values
                textColor: root.textColor
                onMedia: true
            }
        }
    }

    Loader {
        active: root.hasCaption
        visible: active
        width: root.width
        sourceComponent: Item {
            implicitHeight: caption.height + 2 + captionMeta.height + 12
            Text {
                id: caption
                objectName: "media_caption"
                x: 10
                y: 6
                width: parent.width - 20
                text: root.values.bodyText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: 15
                color: root.textColor
            }
            MetaRow {
                id: captionMeta
                x: parent.width - 10 - width
                y: caption.y + caption.height + 2
                values: root.values
                textColor: root.textColor
            }
        }
    }
}
