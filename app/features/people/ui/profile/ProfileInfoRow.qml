import QtQuick
import QtQuick.Layouts
import Veltro.Core

// A row of the profile sheet with a value to copy: the icon, the value above its label, a copy
// sign at the end. A tap copies the value.
ClickArea {
    id: row
    text: label + ": " + value
    property string iconName
    property string value
    property string label
    signal copyRequested(string value, string label)

    implicitHeight: 60
    focusRadius: 12
    onClicked: copyRequested(value, label)
    contentItem: RowLayout {
        spacing: 16
        Icon {
            Layout.leftMargin: 16
            name: row.iconName
            size: 22
            color: Theme.colors.primary
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                Layout.fillWidth: true
                text: row.value
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: Theme.fontFamily
                font.pixelSize: Theme.type.bodyLarge
                color: Theme.colors.onSurface
            }
            Text {
                Layout.fillWidth: true
                text: row.label
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.type.bodySmall
                color: Theme.colors.onSurfaceVariant
            }
        }
        Icon {
            Layout.rightMargin: 16
            name: "content_copy"
            size: 18
            color: Theme.colors.onSurfaceVariant
        }
    }
    background: Rectangle {
        radius: 12
        color: row.hovered || row.pressed ? Theme.chat.hoverTint : "transparent"
    }
}
