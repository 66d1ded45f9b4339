import QtQuick
import Veltro.Core
import Veltro.Media

// An album photo's picture from its signed addresses (the thumbnail, else the full picture): a
// plain box while loading, a dim box when the address or the picture fails; no retry.
Item {
    id: root
    property string attachmentId

    RemotePicture {
        id: remote
        attachmentId: root.attachmentId
        shownIn: root
    }
    // Rounded by a pixel: a square opaque box is cut out of the redraw of everything beneath it,
    // and drawing through that ragged region costs more than the rest of a scrolled frame; one a
    // shade short of opaque is blended pixel by pixel. Its corners are drawn once per colour.
    // Hidden under a loaded picture, which covers it.
    Rectangle {
        anchors.fill: parent
        visible: picture.status !== Image.Ready
        radius: 1
        color: remote.unavailable || picture.status === Image.Error ? Qt.rgba(0, 0, 0, 0.26)
                                                                   : Theme.colors.surfaceContainerHighest
    }
    Image {
        id: picture
        objectName: "album_remote_picture"
        anchors.fill: parent
        source: remote.source
        sourceSize: remote.sourceSize
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        // Decoded at the size it is shown and drawn pixel for pixel: unsmoothed, it is a plain
        // copy in the software renderer instead of a filtered draw.
        smooth: false
    }
}
