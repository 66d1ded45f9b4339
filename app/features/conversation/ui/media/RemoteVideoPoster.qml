import QtQuick
import Veltro.Media

// A video's poster from its signed thumbnail address, over the dark placeholder, which stays
// while the address loads, when it fails, without a thumbnail and when the poster fails. The
// video's own address is never taken for a picture.
Item {
    id: root
    property string attachmentId

    MediaAddress {
        id: address
        attachmentId: root.attachmentId
    }
    VideoPlaceholder {
        anchors.fill: parent
        visible: poster.status !== Image.Ready
    }
    Image {
        id: poster
        objectName: "video_poster"
        anchors.fill: parent
        source: address.thumbUrl.toString() !== "" && root.width > 0 && root.height > 0
                ? MediaPictures.web(address.thumbUrl, "cover") : ""
        sourceSize.width: Math.ceil(root.width * Screen.devicePixelRatio)
        sourceSize.height: Math.ceil(root.height * Screen.devicePixelRatio)
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        // Decoded at the size it is shown and drawn pixel for pixel: unsmoothed, it is a plain
        // copy in the software renderer instead of a filtered draw.
        smooth: false
        visible: status === Image.Ready
    }
}
