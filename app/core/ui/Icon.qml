import QtQuick
import Veltro.Core

// One icon of the design system, drawn from the icon font by its name ("search", "push_pin",
// "chat_bubble_outline"): the font turns the name into its glyph.
Text {
    property string name
    property real size: 24
    text: name
    textFormat: Text.PlainText
    font.family: Theme.iconFontFamily
    font.pixelSize: size
    color: Theme.colors.onSurfaceVariant
    width: size
    height: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
}
