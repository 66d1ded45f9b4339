import QtQuick
import Veltro.Core

// A circle in the colour of `colorSeed` with the initials of `name` in white.
Rectangle {
    property string name
    property string colorSeed
    property real radiusPx: 20
    width: radiusPx * 2
    height: radiusPx * 2
    radius: radiusPx
    color: Avatars.colorOf(colorSeed, Theme.colors)

    Text {
        anchors.centerIn: parent
        objectName: "avatar_initials"
        text: Avatars.initialsOf(parent.name)
        textFormat: Text.PlainText
        color: "white"
        font.family: Theme.fontFamily
        font.pixelSize: parent.radiusPx * 0.7
        font.weight: Font.DemiBold
    }
}
