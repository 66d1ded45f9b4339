import QtQuick
import Veltro.Core

// "Переслано от" and the original sender above a forwarded message.
Item {
    id: label
    objectName: "forward_label"
    property string name
    property color color
    property real maxWidth: 300

    width: Math.min(maxWidth, Math.max(caption.implicitWidth, sender.implicitWidth) + 8 + 13 + 4 + 8)
    implicitHeight: lines.implicitHeight + 8 + 4
    height: implicitHeight

    Rectangle {
        width: parent.width
        height: parent.height - 4
        radius: 6
        color: Qt.rgba(label.color.r, label.color.g, label.color.b, 0.10)
        Rectangle {
            width: 3
            height: parent.height
            radius: 1.5
            color: label.color
        }
    }
    Icon {
        x: 8
        y: 6
        name: "forward"
        size: 13
        color: Qt.rgba(label.color.r, label.color.g, label.color.b, 0.85)
    }
    Column {
        id: lines
        x: 8 + 13 + 4
        y: 4
        width: label.width - x - 8
        Text {
            id: caption
            text: "Переслано от"
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: 11
            color: Qt.rgba(label.color.r, label.color.g, label.color.b, 0.70)
        }
        Text {
            id: sender
            objectName: "forward_sender"
            width: parent.width
            text: label.name
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            font.family: Theme.fontFamily
            font.pixelSize: 12
            font.weight: Font.DemiBold
            color: label.color
        }
    }
}
