import QtQuick
import Veltro.Core

// One text cell of a panel table (`grid`), placed in its column.
Text {
    property var grid
    property int column
    x: grid.columnX(column) + 8
    width: grid.columnWidth(column) - 16
    height: parent ? parent.height : 0
    verticalAlignment: Text.AlignVCenter
    horizontalAlignment: grid.columns[column].numeric ? Text.AlignRight : Text.AlignLeft
    textFormat: Text.PlainText
    elide: Text.ElideRight
    font.family: Theme.fontFamily
    font.pixelSize: Theme.type.bodyMedium
    color: Theme.colors.onSurface
}
