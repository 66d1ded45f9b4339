import QtQuick
import QtQuick.Layouts
import Veltro.Core

// The title over a group of rows: one semi-bold line set in from the left, standing on the
// bottom of its band. Screens differ in its size, colour and the space around it, so those are
// properties; a band of a fixed height sets `implicitHeight` and keeps the text at its foot.
Item {
    id: heading
    property alias text: label.text
    property int textSize: Theme.type.subtitle
    property color textColor: Theme.colors.primary
    property real inset: 16
    property real spaceAbove: 12
    property real spaceBelow: 4

    Layout.fillWidth: true
    implicitWidth: inset + label.implicitWidth
    implicitHeight: spaceAbove + label.implicitHeight + spaceBelow

    Text {
        id: label
        anchors.left: parent.left
        anchors.leftMargin: heading.inset
        anchors.bottom: parent.bottom
        anchors.bottomMargin: heading.spaceBelow
        textFormat: Text.PlainText
        font.family: Theme.fontFamily
        font.pixelSize: heading.textSize
        font.weight: Font.DemiBold
        color: heading.textColor
    }
}
