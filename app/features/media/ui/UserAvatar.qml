import QtQuick
import Veltro.Core
import Veltro.Media

// A user's avatar: the initials on the avatar colour, and over them the picture of `avatarKey`
// (its signed thumbnail, else its full address, shared with every other view of that key) once
// it has loaded. The picture comes already cut to a circle from the engine's round-picture
// provider, so a list of avatars draws plain cached textures; without a key nothing but the
// initials is made.
InitialsAvatar {
    id: root
    property string seed
    property string avatarKey
    colorSeed: seed
    readonly property bool showPicture: pictureLoader.item !== null && pictureLoader.item.status === Image.Ready
    initialsShown: !showPicture

    Loader {
        id: pictureLoader
        anchors.fill: parent
        active: root.avatarKey.length > 0
        sourceComponent: Image {
            objectName: "avatar_picture"
            source: address.roundPictureUrl
            sourceSize.width: Math.ceil(root.width * Screen.devicePixelRatio)
            sourceSize.height: Math.ceil(root.height * Screen.devicePixelRatio)
            asynchronous: true
            // Decoded at the size it is shown and drawn pixel for pixel: unsmoothed, it is a plain
            // copy in the software renderer instead of a filtered draw.
            smooth: false

            MediaAddress {
                id: address
                attachmentId: root.avatarKey
            }
        }
    }
}
