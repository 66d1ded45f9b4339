import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltro.Core
import Veltro.Admin

// The administration panel: a title bar with the way back to the messenger and the section's
// refresh, a navigation rail of the five sections, and the selected section. Changing the
// section makes the new one afresh, so its lists load anew and a search text is gone.
Rectangle {
    id: root
    objectName: "admin_shell"
    color: Theme.colors.surface

    AdminShellState { id: shell }

    Rectangle {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 56
        color: Theme.colors.surface
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 8
            spacing: 4
            ClickArea {
                objectName: "admin_back"
                Layout.preferredWidth: 48
                Layout.preferredHeight: 48
                focusRadius: 24
                ToolTip.visible: hovered
                ToolTip.delay: 600
                text: "В мессенджер"
                ToolTip.text: text
                onClicked: shell.back()
                contentItem: Icon { name: "arrow_back"; color: Theme.colors.onSurface }
            }
            Text {
                objectName: "admin_title"
                Layout.fillWidth: true
                Layout.leftMargin: 12
                text: shell.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: Theme.fontFamily
                font.pixelSize: Theme.type.titleLarge
                color: Theme.colors.onSurface
            }
            ClickArea {
                objectName: "admin_refresh"
                visible: shell.canRefresh
                Layout.preferredWidth: 48
                Layout.preferredHeight: 48
                focusRadius: 24
                ToolTip.visible: hovered
                ToolTip.delay: 600
                text: "Обновить"
                ToolTip.text: text
                onClicked: shell.refresh()
                contentItem: Icon { name: "refresh"; color: Theme.colors.onSurface }
            }
        }
    }

    Column {
        id: rail
        objectName: "admin_rail"
        anchors.left: parent.left
        anchors.top: bar.bottom
        anchors.topMargin: 8
        width: 88
        spacing: 12
        Repeater {
            model: shell.sections
            delegate: ClickArea {
                id: destination
                required property var modelData
                required property int index
                readonly property bool selected: shell.index === index
                objectName: "admin_section_" + index
                text: modelData.label
                width: rail.width
                height: 60
                focusRadius: 16
                onClicked: shell.index = index
                contentItem: Column {
                    spacing: 4
                    Rectangle {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 56
                        height: 32
                        radius: 16
                        color: destination.selected ? Theme.colors.secondaryContainer
                             : destination.hovered ? Theme.chat.hoverTint : "transparent"
                        Icon {
                            anchors.centerIn: parent
                            name: destination.selected ? destination.modelData.selectedIcon
                                                       : destination.modelData.icon
                            color: destination.selected ? Theme.colors.onSecondaryContainer
                                                        : Theme.colors.onSurfaceVariant
                        }
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: destination.text
                        textFormat: Text.PlainText
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.type.bodySmall
                        font.weight: destination.selected ? Font.DemiBold : Font.Medium
                        color: destination.selected ? Theme.colors.onSurface : Theme.colors.onSurfaceVariant
                    }
                }
            }
        }
    }

    Divider {
        id: divider
        vertical: true
        anchors.left: rail.right
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
    }

    Loader {
        objectName: "admin_section"
        anchors.left: divider.right
        anchors.right: parent.right
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        sourceComponent: [dashboard, users, chats, reports, broadcast][shell.index]
    }
    Component { id: dashboard; AdminDashboard {} }
    Component { id: users; AdminUsersScreen {} }
    Component { id: chats; AdminChatsScreen {} }
    Component { id: reports; AdminReportsScreen {} }
    Component { id: broadcast; AdminBroadcastScreen {} }
}
