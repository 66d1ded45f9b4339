import QtQuick
import QtQuick.Layouts
import Veltro.Core

// One contact: initials avatar, the title (name, else username) and "@username".
ClickArea {
    id: row
    property var contact  // id, username, title

    objectName: "contact_" + contact.id
    implicitHeight: 64
    focusMargin: 2
    opacity: enabled ? 1 : 0.6
    background: Rectangle {
        color: Theme.colors.onSurface
        opacity: row.down ? 0.10 : row.hovered ? 0.05 : 0
    }
    contentItem: RowLayout {
        spacing: 12
        InitialsAvatar {
            Layout.leftMargin: 16
            name: row.contact.title
            colorSeed: row.contact.id
            radiusPx: 24
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.rightMargin: 16
            spacing: 2
            Text {
                objectName: "contact_title_" + row.contact.id
                Layout.fillWidth: true
                text: row.contact.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: Theme.fontFamily
                font.pixelSize: 16
                font.weight: Font.Medium
                color: Theme.colors.onSurface
            }
            Text {
                objectName: "contact_subtitle_" + row.contact.id
                Layout.fillWidth: true
                text: "@" + row.contact.username
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: Theme.fontFamily
                font.pixelSize: 14
                color: Theme.colors.onSurfaceVariant
            }
        }
    }
}
