import QtQuick
import Veltro.Core

// The saved-messages chat's avatar wherever a chat shows one: a bookmark on a circle of the
// primary colour, in place of initials.
Rectangle {
    id: root
    objectName: "saved_avatar"
    property real radiusPx: 20
    property real iconSize: radiusPx
    width: radiusPx * 2
    height: radiusPx * 2
    radius: radiusPx
    color: Theme.colors.primary

    Icon {
        anchors.centerIn: parent
        name: "bookmark"
        size: root.iconSize
        color: Theme.colors.onPrimary
    }
}
