import QtQuick
import QtQuick.Layouts
import Veltro.Core
import Veltro.People

// A full-width tile of an information screen: a leading icon, the title and an optional
// subtitle; `danger` paints the icon and the title in the error colour.
ClickArea {
    id: tile
    text: title
    property string iconName
    property string title
    property string subtitle
    property bool danger: false
    Layout.fillWidth: true
    implicitHeight: Math.max(56, column.implicitHeight + 16)
    padding: 0
    leftPadding: 16
    rightPadding: 16
    focusRadius: 10
    focusMargin: 2

    background: Rectangle {
        color: Theme.colors.onSurface
        opacity: tile.down ? 0.1 : tile.hovered ? 0.05 : 0
    }
    contentItem: RowLayout {
        spacing: 16
        Icon {
            name: tile.iconName
            color: tile.danger ? Theme.colors.error : Theme.colors.onSurfaceVariant
        }
        ColumnLayout {
            id: column
            Layout.fillWidth: true
            spacing: 2
            Text {
                text: tile.title
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.type.message
                color: tile.danger ? Theme.colors.error : Theme.colors.onSurface
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Text {
                visible: tile.subtitle.length > 0
                text: tile.subtitle
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.type.subtitle
                color: Theme.colors.onSurfaceVariant
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
    }
}
