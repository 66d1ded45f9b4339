import QtQuick
import Veltro.Core

// What stands above a bubble's body: the sender's name (groups, first of a run), the forwarded
// header and the reply quote, each only when it applies.
Column {
    id: header
    property var values        // the bubble's MessageBubbleState
    property var message       // MessageRecord
    property string senderName
    property color textColor
    property real maxWidth
    signal profileRequested(string userId)
    signal scrollToSeqRequested(var seq)

    Text {
        objectName: "sender_name"
        visible: header.senderName.length > 0
        width: Math.min(implicitWidth, header.maxWidth)
        bottomPadding: 2
        text: header.senderName
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.family: Theme.fontFamily
        font.pixelSize: 12
        font.weight: Font.DemiBold
        color: Avatars.colorOf(header.message ? header.message.senderId : "", Theme.colors)
        TapHandler { onTapped: header.profileRequested(header.message.senderId) }
        HoverHandler { cursorShape: Qt.PointingHandCursor }
    }
    Loader {
        active: header.values.hasForward
        visible: active
        sourceComponent: ForwardLabel {
            name: header.values.forwardName
            color: header.textColor
            maxWidth: header.maxWidth
        }
    }
    Loader {
        active: header.values.hasReply
        visible: active
        sourceComponent: ReplyQuote {
            author: header.values.replyAuthor
            line: header.values.replyText
            color: header.textColor
            maxWidth: header.maxWidth
            onTapped: header.scrollToSeqRequested(header.values.replySeq)
        }
    }
}
