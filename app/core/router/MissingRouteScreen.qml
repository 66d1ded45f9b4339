import QtQuick
import Veltro.Core

// The page of a location that matches no route.
Rectangle {
    objectName: "missing_route_screen"
    property string location
    color: Theme.colors.surface
    Text {
        anchors.centerIn: parent
        text: parent.location
        textFormat: Text.PlainText
        font.family: Theme.fontFamily
        color: Theme.colors.onSurface
    }
}
