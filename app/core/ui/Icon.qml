import QtQuick
import Veltro.Core

// One icon of the design system, drawn from the icon font by its name ("search", "push_pin",
// "chat_bubble_outline"): the font turns the name into its glyph. The few names the font lacks
// ("push_pin_outline") are the app's own pictures, drawn in the same colour.
Text {
    id: icon
    property string name
    property real size: 24
    text: drawn.available ? "" : name
    textFormat: Text.PlainText
    font.family: Theme.iconFontFamily
    font.pixelSize: size
    color: Theme.colors.onSurfaceVariant
    width: size
    height: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter

    DrawnIcon {
        id: drawn
        anchors.fill: parent
        name: icon.name
        color: icon.color
    }
}
