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
    // The pulsing box's corners; 0 where the view lies under a box that rounds it.
    property real placeholderRadius: 18

    RemotePicture {
        id: address
        attachmentId: root.attachmentId
        shownIn: root
        fit: root.fit
        preferThumb: root.preferThumb
        attempt: root.attempt
    }
    // Without an attachment (a view not shown yet) nothing has failed.
    readonly property bool failed: address.unavailable || picture.status === Image.Error

    Image {
        id: picture
        objectName: "remote_media_picture"
        anchors.fill: parent
        source: address.source
        sourceSize: address.sourceSize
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
        radius: root.placeholderRadius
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
