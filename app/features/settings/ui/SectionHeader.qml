import QtQuick
import QtQuick.Layouts
import Veltro.Core

// A small semi-bold group title in the primary colour.
Text {
    textFormat: Text.PlainText
    font.family: Theme.fontFamily
    font.pixelSize: Theme.type.subtitle
    font.weight: Font.DemiBold
    color: Theme.colors.primary
    Layout.fillWidth: true
    Layout.leftMargin: 16
    Layout.topMargin: 12
    Layout.bottomMargin: 4
}
