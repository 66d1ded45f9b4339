import QtQuick
import Veltro.Core

// White size 12 text on a pill in the chat's service colour: date headers, system lines, the
// sticky date and the empty list.
Rectangle {
    id: pill
    property alias text: label.text
    property int maxWidth: parent ? parent.width - 48 : 400
    width: Math.min(label.implicitWidth, maxWidth - 24) + 24
    height: label.implicitHeight + 8
    radius: height / 2
    color: Theme.chat.serviceBubble

    Text {
        id: label
        anchors.centerIn: parent
        width: Math.min(implicitWidth, pill.maxWidth - 24)
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        font.family: Theme.fontFamily
        font.pixelSize: Theme.type.bodySmall
        color: "white"
    }
}
