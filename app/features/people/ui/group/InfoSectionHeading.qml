import QtQuick
import QtQuick.Layouts
import Veltro.Core
import Veltro.People

Text {
    textFormat: Text.PlainText
    font.family: Theme.fontFamily
    font.pixelSize: Theme.type.titleSmall
    font.weight: Font.DemiBold
    color: Theme.colors.primary
    Layout.fillWidth: true
    Layout.leftMargin: 16
    Layout.topMargin: 8
}
