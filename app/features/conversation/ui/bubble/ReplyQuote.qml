import QtQuick
import Veltro.Core

// The quoted message above a reply: its author (left out when not known) and one line of it.
// A tap asks the screen to scroll to it.
Item {
    id: quote
    objectName: "reply_quote"
    property string author
    property string line
    property color color
    property real maxWidth: 300
    signal tapped()

    width: Math.min(maxWidth, Math.max(authorText.implicitWidth, lineText.implicitWidth) + 19)
    implicitHeight: lines.implicitHeight + 8 + 4
    height: implicitHeight

    Rectangle {
        width: parent.width
        height: parent.height - 4
        radius: 6
        color: Qt.rgba(quote.color.r, quote.color.g, quote.color.b, 0.12)
        Rectangle {
            width: 3
            height: parent.height
            radius: 1.5
            color: quote.color
        }
    }
    Column {
        id: lines
        x: 11
        y: 4
        width: quote.width - 19
        Text {
            id: authorText
            objectName: "reply_author"
            visible: quote.author.length > 0
            width: parent.width
            text: quote.author
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.family: Theme.fontFamily
            font.pixelSize: 12
            font.weight: Font.DemiBold
            color: quote.color
        }
        Text {
            id: lineText
            objectName: "reply_line"
            width: parent.width
            text: quote.line
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            font.family: Theme.fontFamily
            font.pixelSize: 12
            color: Qt.rgba(quote.color.r, quote.color.g, quote.color.b, 0.85)
        }
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: quote.tapped()
    }
}
