import QtQuick
import QtQuick.Layouts
import Veltro.Core
import Veltro.People

// One action of an information screen's row: an icon above a one-line label, 64 pixels high,
// sharing the row's width with its neighbours.
ClickArea {
    id: tile
    text: label
    property string iconName
    property string label
    property color tint: Theme.colors.primary
    Layout.fillWidth: true
    Layout.preferredWidth: 1
    implicitHeight: 64
    padding: 0
    focusRadius: 12
    focusMargin: 2

    background: Rectangle {
        radius: 12
        color: Theme.colors.surfaceContainerHigh
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: Theme.colors.onSurface
            opacity: tile.down ? 0.1 : tile.hovered ? 0.05 : 0
        }
    }
    contentItem: ColumnLayout {
        spacing: 4
        Item { Layout.fillHeight: true }
        Icon {
            name: tile.iconName
            size: 22
            color: tile.tint
            Layout.alignment: Qt.AlignHCenter
        }
        Text {
            text: tile.label
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.type.subtitle
            color: tile.tint
            elide: Text.ElideRight
            maximumLineCount: 1
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
            Layout.leftMargin: 4
            Layout.rightMargin: 4
        }
        Item { Layout.fillHeight: true }
    }
}
