import QtQuick
import Veltro.Core
import Veltro.Media

// A user's avatar: the picture of `avatarKey` (its signed thumbnail, else its full address,
// shared with every other view of that key) cut to a circle over the avatar colour, and the
// initials while there is no key, while the picture loads and when it fails.
Item {
    id: root
    property string name
    property string seed
    property string avatarKey
    property real radiusPx: 20
    width: radiusPx * 2
    height: radiusPx * 2

    readonly property bool showPicture: avatarKey.length > 0 && picture.status === Image.Ready

    MediaAddress {
        id: address
        attachmentId: root.avatarKey
    }

    InitialsAvatar {
        visible: !root.showPicture
        name: root.name
        colorSeed: root.seed
        radiusPx: root.radiusPx
    }
    // The Image decides when the picture is there; the canvas draws it cut to the circle, since
    // an item's clip is always a rectangle.
    Image {
        id: picture
        visible: false
        source: root.avatarKey.length > 0 ? address.pictureUrl : ""
        asynchronous: true
    }
    Canvas {
        id: circle
        objectName: "avatar_picture"
        visible: root.showPicture
        anchors.fill: parent
        property url source: root.showPicture ? picture.source : ""
        property color backdrop: Avatars.colorOf(root.seed, Theme.colors)
        onSourceChanged: if (source.toString().length > 0) loadImage(source)
        onImageLoaded: requestPaint()
        onBackdropChanged: requestPaint()
        onWidthChanged: requestPaint()
        onVisibleChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const r = Math.min(width, height) / 2
            ctx.beginPath()
            ctx.arc(width / 2, height / 2, r, 0, Math.PI * 2)
            ctx.fillStyle = backdrop
            ctx.fill()
            const w = picture.implicitWidth, h = picture.implicitHeight
            if (source.toString().length === 0 || !isImageLoaded(source) || w <= 0 || h <= 0) return
            // Cover the circle with a centred crop of the picture.
            const scale = Math.max(width / w, height / h)
            ctx.save()
            ctx.beginPath()
            ctx.arc(width / 2, height / 2, r, 0, Math.PI * 2)
            ctx.clip()
            ctx.drawImage(source, (width - w * scale) / 2, (height - h * scale) / 2, w * scale, h * scale)
            ctx.restore()
        }
    }
}
