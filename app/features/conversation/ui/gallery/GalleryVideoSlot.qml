import QtQuick
import Veltro.Media
import Veltro.Conversation

// A video page of the gallery with the item's local files looked up for it.
Item {
    id: slot
    property var item
    property bool isActive: false
    property bool showControls: true
    signal tapped()
    signal dragMoved(real dy)
    signal dragEnded()

    MediaLocalFiles {
        id: files
        attachmentId: slot.item && slot.item.attachmentId ? slot.item.attachmentId : ""
        clientMsgId: slot.item && slot.item.clientMsgId ? slot.item.clientMsgId : ""
    }
    GalleryVideoPage {
        anchors.fill: parent
        item: slot.item
        isActive: slot.isActive
        showControls: slot.showControls
        localPath: files.localPath
        thumbPath: files.thumbPath
        pathsReady: files.answered
        onTap: slot.tapped()
        onDragDy: dy => slot.dragMoved(dy)
        onDragEnd: slot.dragEnded()
    }
}
