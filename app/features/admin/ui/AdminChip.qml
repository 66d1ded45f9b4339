import QtQuick
import Veltro.Core

// A small label in a rounded box: the report card's target and reason, a member's role.
Rectangle {
    id: chip
    property string text
    property color textColor: Theme.colors.onSecondaryContainer

    implicitWidth: label.implicitWidth + 16
    implicitHeight: 26
    radius: 8
    color: Theme.colors.secondaryContainer
    Text {
        id: label
        anchors.centerIn: parent
        text: chip.text
        textFormat: Text.PlainText
        font.family: Theme.fontFamily
        font.pixelSize: Theme.type.labelMedium
        font.weight: Font.Medium
        color: chip.textColor
    }
}
