import QtQuick
import QtQuick.Layouts
import Veltro.Core

// A tile of the dialog tab: an icon on a round badge, a title and a subtitle.
ClickArea {
    id: tile
    text: title
    property string title
    property string subtitle
    property string iconName
    property bool primaryBadge: false

    implicitHeight: 68
    focusMargin: 2
    opacity: enabled ? 1 : 0.5
    background: Rectangle {
        color: Theme.colors.onSurface
        opacity: tile.down ? 0.10 : tile.hovered ? 0.05 : 0
    }
    contentItem: RowLayout {
        spacing: 16
        Rectangle {
            Layout.leftMargin: 16
            implicitWidth: 44
            implicitHeight: 44
            radius: 22
            color: tile.primaryBadge ? Theme.colors.primary : Theme.colors.secondaryContainer
            Icon {
                anchors.centerIn: parent
                name: tile.iconName
                size: 22
                color: tile.primaryBadge ? Theme.colors.onPrimary : Theme.colors.onSecondaryContainer
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.rightMargin: 16
            spacing: 2
            Text {
                Layout.fillWidth: true
                text: tile.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: Theme.fontFamily
                font.pixelSize: Theme.type.titleMedium
                font.weight: Font.Medium
                color: Theme.colors.onSurface
            }
            Text {
                Layout.fillWidth: true
                text: tile.subtitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: Theme.fontFamily
                font.pixelSize: Theme.type.bodyMedium
                color: Theme.colors.onSurfaceVariant
            }
        }
    }
}
