import QtQuick
import Veltro.Core
import Veltro.Media

// The picture of a file in the local media folder, read through the engine's media storage and
// decoded at the size it is shown, never whole. A pulsing box stands in while it is read; a
// file that cannot be read or holds no picture shows the error tile, without a retry.
Item {
    id: root
    property string path
    property string fit: "cover"   // or "contain"
    readonly property bool ready: picture.status === Image.Ready

    Image {
        id: picture
        objectName: "local_media_picture"
        anchors.fill: parent
        // Nothing is asked for before the item has its size: a picture asked for at no size
        // would be decoded whole.
        source: root.path.length > 0 && root.width > 0 && root.height > 0
                ? MediaPictures.local(root.path, root.fit) : ""
        sourceSize.width: Math.ceil(root.width * Screen.devicePixelRatio)
        sourceSize.height: Math.ceil(root.height * Screen.devicePixelRatio)
        fillMode: root.fit === "contain" ? Image.PreserveAspectFit : Image.PreserveAspectCrop
        asynchronous: true
        // Decoded at the size it is shown; smoothing matters only where it is scaled (the
        // gallery's zoom), and a picture drawn pixel for pixel is a plain copy without it.
        smooth: root.smooth
        visible: status === Image.Ready
    }
    Loader {
        anchors.fill: parent
        active: picture.status === Image.Loading
        sourceComponent: PulsePlaceholder { objectName: "media_pulse"; radius: 18 }
    }
    Loader {
        anchors.fill: parent
        active: picture.status === Image.Error
        sourceComponent: MediaErrorView {}
    }
}
