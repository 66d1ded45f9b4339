import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltro.Core
import Veltro.People

// A member of a group or an administrator of a channel: the initials avatar, the name over
// "@username", and at the end the chip "админ" or, where the user may, a remove button. A click
// on the row opens the member's profile.
ClickArea {
    id: row
    property var member  // id, user, shownName, username, isAdmin, removable
    property bool removable: false
    signal removeRequested()
    objectName: "member_" + member.id
    Layout.fillWidth: true
    implicitHeight: 64
    padding: 0
    leftPadding: 16
    rightPadding: 8
    focusRadius: 10
    focusMargin: 2
    text: member.shownName

    background: Rectangle {
        color: Theme.colors.onSurface
        opacity: row.down ? 0.1 : row.hovered ? 0.05 : 0
    }
    contentItem: RowLayout {
        spacing: 16
        InitialsAvatar {
            name: row.member.shownName
            colorSeed: row.member.id
            radiusPx: 24
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                text: row.member.shownName
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.type.message
                color: Theme.colors.onSurface
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Text {
                text: "@" + row.member.username
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.type.subtitle
                color: Theme.colors.onSurfaceVariant
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }
        Rectangle {
            objectName: "admin_chip_" + row.member.id
            visible: row.member.isAdmin
            implicitWidth: chipText.implicitWidth + 16
            implicitHeight: 24
            radius: 12
            color: Theme.colors.secondaryContainer
            Layout.rightMargin: 8
            Text {
                id: chipText
                anchors.centerIn: parent
                text: "админ"
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.type.bodySmall
                color: Theme.colors.onSecondaryContainer
            }
        }
        ClickArea {
            objectName: "remove_member_" + row.member.id
            visible: row.removable && !row.member.isAdmin
            implicitWidth: 40
            implicitHeight: 40
            padding: 8
            focusRadius: 20
            ToolTip.visible: hovered
            text: "Удалить"
            ToolTip.text: text
            ToolTip.delay: 600
            onClicked: row.removeRequested()
            background: Rectangle {
                radius: width / 2
                color: Theme.colors.onSurface
                opacity: parent.pressed ? 0.12 : parent.hovered ? 0.08 : 0
            }
            contentItem: Icon { name: "person_remove"; size: 22; color: Theme.colors.error }
        }
    }
}
