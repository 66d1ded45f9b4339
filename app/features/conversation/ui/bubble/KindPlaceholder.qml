import QtQuick
import Veltro.Core

// A neutral stand-in for a message kind whose own view comes later: its icon and its word.
Row {
    id: row
    objectName: "kind_placeholder"
    property string icon
    property string word
    property color color
    property real maxWidth: 300
    spacing: 8

    Icon {
        anchors.verticalCenter: parent.verticalCenter
        name: row.icon
        size: 20
        color: row.color
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(implicitWidth, row.maxWidth - 28)
        text: row.word
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.family: Theme.fontFamily
        font.pixelSize: 15
        color: row.color
    }
}
