import QtQuick
import Veltro.Core

// One reaction's emoji, drawn with the colour emoji font.
Text {
    property real size: 14
    textFormat: Text.PlainText
    font.family: "Noto Color Emoji"
    font.pixelSize: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
}
