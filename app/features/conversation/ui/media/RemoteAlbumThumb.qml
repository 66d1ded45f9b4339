import QtQuick
import Veltro.Core
import Veltro.Media

// An album photo's picture from its signed addresses (the thumbnail, else the full picture): a
// plain box while loading, a dim box when the address or the picture fails; no retry.
Item {
    id: root
    property string attachmentId

    MediaAddress {
        id: address
        attachmentId: root.attachmentId
    }
    // Without an attachment (the store still asked, or a slot kept for the next album) nothing
    // has failed. The id is the address's own, which changes together with its state: the
    // view's, read beside the address's state, would be new while the state is still the last
    // id's, and look failed for a moment.
    readonly property bool failed: address.attachmentId !== ""
                                   && (address.failed || picture.status === Image.Error
                                       || (!address.loading && address.pictureUrl.toString() === ""))
    // Rounded by a pixel: a square opaque box is cut out of the redraw of everything beneath
    // it, and drawing through that ragged region costs more than the rest of a scrolled frame.
    Rectangle {
        anchors.fill: parent
        visible: picture.status !== Image.Ready
        radius: 1
        color: root.failed ? Qt.rgba(0, 0, 0, 0.26) : Theme.colors.surfaceContainerHighest
    }
    // Asked for after the frame in which the tile was filled, which is busy enough.
    DeferredSource {
        id: deferred
        shownIn: root
        wanted: address.pictureUrl.toString() !== "" && root.width > 0 && root.height > 0
                ? MediaPictures.web(address.pictureUrl, "cover") : ""
    }
    Image {
        id: picture
        objectName: "album_remote_picture"
        anchors.fill: parent
        source: deferred.source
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
