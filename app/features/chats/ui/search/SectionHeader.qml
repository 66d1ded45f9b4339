import QtQuick
import Veltro.Core

// The title of one section of the search results.
Item {
    property string title
    implicitHeight: 36
    Text {
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 6
        text: parent.title
        textFormat: Text.PlainText
        font.family: Theme.fontFamily
        font.pixelSize: Theme.type.subtitle
        font.weight: Font.DemiBold
        color: Theme.colors.primary
    }
}
