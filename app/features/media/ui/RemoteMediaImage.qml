import QtQuick
import Veltro.Core
import Veltro.Media

// The picture of an attachment from its signed address: the thumbnail when `preferThumb` and
// there is one, else the full picture, decoded at the size it is shown. A pulsing box stands in
// while the address or the picture loads; when either fails, the error tile with a retry, which
// asks the server for fresh addresses and loads the picture again.
Item {
    id: root
    property string attachmentId
    property string fit: "cover"   // or "contain"
    property bool preferThumb: true
    // The pulsing box shows without an attachment too: the store is still asked where the
    // files are.
    property bool waiting: false
    readonly property bool ready: picture.status === Image.Ready
    property int attempt: 0

    MediaAddress {
        id: address
        attachmentId: root.attachmentId
    }

    readonly property url pictureUrl: preferThumb ? address.pictureUrl : address.url
    // Without an attachment (a view not shown yet) nothing has failed. The id is the address's
    // own, which changes together with its state: the view's, read beside the address's state,
    // would be new while the state is still the last id's, and look failed for a moment.
    readonly property bool failed: address.attachmentId !== ""
                                   && (address.failed || picture.status === Image.Error
                                       || (!address.loading && !address.failed && root.pictureUrl.toString() === ""))

    // Asked for after the frame in which the view was filled (a row scrolled in), which is busy
    // enough.
    DeferredSource {
        id: deferred
        shownIn: root
        wanted: root.pictureUrl.toString() !== "" && root.width > 0 && root.height > 0
                ? MediaPictures.web(root.pictureUrl, root.fit, root.attempt) : ""
    }
    Image {
        id: picture
        objectName: "remote_media_picture"
        anchors.fill: parent
        source: deferred.source
        sourceSize.width: Math.ceil(root.width * Screen.devicePixelRatio)
        sourceSize.height: Math.ceil(root.height * Screen.devicePixelRatio)
        fillMode: root.fit === "contain" ? Image.PreserveAspectFit : Image.PreserveAspectCrop
        asynchronous: true
        // Decoded at the size it is shown; smoothing matters only where it is scaled (the
        // gallery's zoom), and a picture drawn pixel for pixel is a plain copy without it.
        smooth: root.smooth
        visible: status === Image.Ready
    }
    // Made once and hidden while the picture shows: pictures scrolled in make none.
    PulsePlaceholder {
        objectName: "media_pulse"
        radius: 18
        visible: root.waiting || (address.attachmentId !== "" && !root.failed && picture.status !== Image.Ready)
    }
    Loader {
        anchors.fill: parent
        active: root.failed
        sourceComponent: MediaErrorView {
            retryable: true
            onRetry: {
                root.attempt += 1
                address.retry()
            }
        }
    }
}
