import QtQuick
import QtQuick.Layouts
import Veltro.Core

// One row of the attach sheet: an icon, the title and an optional subtitle.
ClickArea {
    id: row
    text: title
    property string iconName
    property string title
    property string subtitle
    Layout.fillWidth: true
    implicitHeight: subtitle.length > 0 ? 64 : 56
    padding: 0
    leftPadding: 24
    rightPadding: 24

    contentItem: RowLayout {
        spacing: 16
        Rectangle {
            implicitWidth: 40
            implicitHeight: 40
            radius: 20
            color: Theme.colors.primaryContainer
            Icon {
                anchors.centerIn: parent
                name: row.iconName
                size: 22
                color: Theme.colors.onPrimaryContainer
            }
        }
        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true
            Text {
                text: row.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: Theme.fontFamily
                font.pixelSize: Theme.type.bodyLarge
                color: Theme.colors.onSurface
                Layout.fillWidth: true
            }
            Text {
                visible: row.subtitle.length > 0
                text: row.subtitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: Theme.fontFamily
                font.pixelSize: Theme.type.subtitle
                color: Theme.colors.onSurfaceVariant
                Layout.fillWidth: true
            }
        }
    }
    background: Rectangle {
        color: row.hovered || row.pressed ? Theme.chat.hoverTint : "transparent"
    }
}
