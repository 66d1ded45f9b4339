import QtQuick
import Veltro.Core
import Veltro.Chats

// One message, or one album of photo and video messages, as a bubble.
// Stand-in: the message's preview text in a plain box until the bubble itself arrives.
Item {
    id: bubble
    objectName: "message_bubble"

    // A MessageRecord: the message, the album's first one for an album.
    property var message
    property bool isMine: false
    property string currentUserId
    property var chat: null            // ChatRecord, or null while not loaded
    property bool isRead: false        // the peer has read it (dialogs only)
    property bool desktop: true
    property bool selectionMode: false
    property bool isSelected: false
    property bool showAvatarColumn: false
    property bool showAvatar: false
    property bool isLastInRun: true
    property var senderName: null      // text or null
    property var replyTo: null         // MessageRecord of the quoted message in the window, or null
    property var highlightSeq: null    // seq being flashed, or null
    property var album: []             // MessageRecords of the album, empty when not one

    signal menuRequested(var message, point position)
    signal reactRequested(var message, string emoji)
    signal replyRequested(var message)
    signal quickReactRequested(var message)
    signal scrollToSeqRequested(var seq)
    signal toggleSelectRequested(var message)
    signal profileRequested(string userId)

    implicitWidth: parent ? parent.width : 300
    implicitHeight: box.height + 4

    Rectangle {
        id: box
        x: bubble.isMine ? bubble.width - width - 12 : 12
        width: Math.min(label.implicitWidth + 24, bubble.width * 0.7)
        height: label.implicitHeight + 16
        radius: 12
        color: bubble.isMine ? Theme.colors.primaryContainer : Theme.colors.surfaceContainerHigh
        Text {
            id: label
            anchors.fill: parent
            anchors.margins: 8
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            text: bubble.message ? bubble.message.previewText : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            color: Theme.colors.onSurface
        }
    }
}
