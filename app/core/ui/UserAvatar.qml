import QtQuick
import Veltro

// A user's avatar: the picture of `avatarKey` (its signed thumbnail, else its full address,
// shared with every other view of that key) over the avatar colour, and the initials while there
// is no key, while the picture loads and when it fails.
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
    Rectangle {
        visible: root.showPicture
        anchors.fill: parent
        radius: root.radiusPx
        color: Avatars.colorOf(root.seed, Theme.colors)
        clip: true
        Image {
            id: picture
            anchors.fill: parent
            source: root.avatarKey.length > 0 ? address.pictureUrl : ""
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
        }
    }
}
