import QtQuick
import Veltro.Core
import Veltro.Media
import Veltro.Conversation

// The picture of a photo page from the attachment's signed addresses. While they load: the local
// thumbnail, or a white ring. When they cannot be had: the error tile. Once they are here: the
// thumbnail (from its address, else the local one) below, and the full picture above, fading in
// over 200 ms once decoded (at once when it was already at hand); a full picture that fails
// becomes the error tile. No retry in the gallery.
Item {
    id: root
    property string attachmentId
    property string thumbPath
    property real decodeScale: 1
    readonly property bool fullReady: full.status === Image.Ready

    MediaAddress {
        id: address
        attachmentId: root.attachmentId
    }
    readonly property bool arrived: !address.loading && !address.failed && address.url.toString() !== ""

    // While the addresses load.
    Loader {
        anchors.fill: parent
        active: address.loading && root.thumbPath.length > 0
        sourceComponent: LocalMediaImage { path: root.thumbPath; fit: "contain" }
    }
    Loader {
        anchors.centerIn: parent
        active: address.loading && root.thumbPath.length === 0
        sourceComponent: Spinner { objectName: "gallery_spinner"; size: 40; stroke: 3; color: "white" }
    }

    // Below the full picture.
    Image {
        id: thumb
        objectName: "gallery_remote_thumb"
        anchors.fill: parent
        visible: root.arrived && status === Image.Ready && !root.fullReady
        source: root.arrived && address.thumbUrl.toString() !== "" && width > 0
                ? MediaPictures.web(address.thumbUrl, "contain") : ""
        sourceSize.width: Math.ceil(width * Screen.devicePixelRatio)
        sourceSize.height: Math.ceil(height * Screen.devicePixelRatio)
        fillMode: Image.PreserveAspectFit
        asynchronous: true
    }
    Loader {
        anchors.fill: parent
        active: root.arrived && address.thumbUrl.toString() === "" && root.thumbPath.length > 0
                && !root.fullReady
        sourceComponent: LocalMediaImage { path: root.thumbPath; fit: "contain" }
    }

    Image {
        id: full
        objectName: "gallery_remote_picture"
        anchors.fill: parent
        source: root.arrived && width > 0 ? MediaPictures.web(address.url, "contain") : ""
        sourceSize.width: Math.ceil(width * Screen.devicePixelRatio)
        sourceSize.height: Math.ceil(height * Screen.devicePixelRatio)
        fillMode: Image.PreserveAspectFit
        asynchronous: true
        opacity: 0
        // A picture decoded before this page existed shows at once.
        property bool fades: false
        Component.onCompleted: fades = status !== Image.Ready
        states: State {
            when: full.status === Image.Ready
            PropertyChanges { target: full; opacity: 1 }
        }
        transitions: Transition {
            enabled: full.fades
            NumberAnimation { property: "opacity"; duration: 200 }
        }
    }
    GallerySharpLayer {
        anchors.fill: parent
        decodeScale: root.decodeScale
        visible: root.fullReady
        sourceComponent: Image {
            readonly property bool ready: status === Image.Ready
            source: MediaPictures.web(address.url, "contain")
            sourceSize.width: Math.ceil(width * Screen.devicePixelRatio)
            sourceSize.height: Math.ceil(height * Screen.devicePixelRatio)
            fillMode: Image.PreserveAspectFit
            asynchronous: true
        }
    }

    Loader {
        anchors.centerIn: parent
        active: address.failed || (!address.loading && address.url.toString() === "" && root.attachmentId.length > 0)
                || full.status === Image.Error
        sourceComponent: GalleryBrokenPicture {}
    }
}
