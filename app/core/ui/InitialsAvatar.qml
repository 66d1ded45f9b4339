import QtQuick
import Veltro.Core

// A circle in the colour of `colorSeed` with the initials of `name` in white: one rectangle and
// one text, cheap enough for every row of a long list.
Rectangle {
    id: root
    property string name
    property string colorSeed
    property real radiusPx: 20
    // Off while a picture covers the circle.
    property bool initialsShown: true
    width: radiusPx * 2
    height: radiusPx * 2
    radius: radiusPx
    color: Avatars.colorOf(colorSeed, Theme.colors)

    Text {
        anchors.centerIn: parent
        objectName: "avatar_initials"
        visible: root.initialsShown
        text: Avatars.initialsOf(root.name)
        textFormat: Text.PlainText
        color: "white"
        font.family: Theme.fontFamily
        font.pixelSize: root.radiusPx * 0.7
        font.weight: Font.DemiBold
    }
}
