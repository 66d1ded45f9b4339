import QtQuick
import QtQuick.Layouts
import Veltro.Core

// A screen-level error under the inputs, in the error colour.
Text {
    visible: text.length > 0
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    Layout.fillWidth: true
    font.family: Theme.fontFamily
    font.pixelSize: Theme.type.bodyMedium
    color: Theme.colors.error
}
