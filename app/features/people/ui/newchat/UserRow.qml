import QtQuick
import QtQuick.Layouts
import Veltro.Core

// A found user: initials avatar, the title (name, else username), "@username" and, when choosing
// group members, whether the user is chosen.
ClickArea {
    id: row
    property var user  // id, username, title
    property bool selecting: false
    property bool selected: false

    objectName: "user_" + user.id
    text: user.title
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
            name: row.user.title
            colorSeed: row.user.id
            radiusPx: 24
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                Layout.fillWidth: true
                text: row.user.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: Theme.fontFamily
                font.pixelSize: Theme.type.titleMedium
                font.weight: Font.Medium
                color: Theme.colors.onSurface
            }
            Text {
                Layout.fillWidth: true
                text: "@" + row.user.username
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: Theme.fontFamily
                font.pixelSize: Theme.type.bodyMedium
                color: Theme.colors.onSurfaceVariant
            }
        }
        Icon {
            objectName: "user_mark_" + row.user.id
            visible: row.selecting
            Layout.rightMargin: 20
            name: row.selected ? "check_circle" : "radio_button_unchecked"
            size: 24
            color: row.selected ? Theme.colors.primary : Theme.colors.onSurfaceVariant
        }
    }
}
