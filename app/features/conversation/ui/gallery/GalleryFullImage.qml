import QtQuick
import Veltro.Core
import Veltro.Media
import Veltro.Conversation

// The picture of a photo page: the local main file when there is one, else (with an attachment
// id) the picture from its signed address over its thumbnail, else the error tile. Until the
// local look-up answers nothing counts as found. The picture is decoded at the size shown,
// and again sharper (`decodeScale`) over it while zoomed in far.
Item {
    id: root
    property var item
    property real decodeScale: 1
    // What the page shows: "local", "remote" or "broken" (for tests and the page's own use).
    readonly property string shows: files.localPath.length > 0 ? "local"
                                  : attachmentId.length > 0 ? "remote" : "broken"
    readonly property string attachmentId: item && item.attachmentId ? item.attachmentId : ""

    MediaLocalFiles {
        id: files
        attachmentId: root.attachmentId
        clientMsgId: root.item && root.item.clientMsgId ? root.item.clientMsgId : ""
    }

    Loader {
        anchors.fill: parent
        active: root.shows === "local"
        sourceComponent: Item {
            LocalMediaImage {
                objectName: "gallery_local_picture"
                anchors.fill: parent
                path: files.localPath
                fit: "contain"
            }
            GallerySharpLayer {
                anchors.fill: parent
                decodeScale: root.decodeScale
                sourceComponent: LocalMediaImage {
                    path: files.localPath
                    fit: "contain"
                }
            }
        }
    }
    Loader {
        anchors.fill: parent
        active: root.shows === "remote"
        sourceComponent: GalleryRemoteFull {
            attachmentId: root.attachmentId
            thumbPath: files.thumbPath
            decodeScale: root.decodeScale
        }
    }
    Loader {
        anchors.centerIn: parent
        active: root.shows === "broken"
        sourceComponent: GalleryBrokenPicture {}
    }
}
