import QtQuick
import Veltro.Core

// The round button that returns to the newest message, with the chat's unread count.
Item {
    id: fab
    property bool shown: false
    property int unreadCount: 0
    signal tapped()

    width: 44
    height: 44
    opacity: shown ? 1 : 0
    enabled: shown
    visible: opacity > 0
    transform: Translate { y: fab.shown ? 0 : fab.height * 1.6; Behavior on y { NumberAnimation { duration: 180 } } }
    Behavior on opacity { NumberAnimation { duration: 180 } }

    // A soft shadow under the raised circle.
    Rectangle {
        x: 0
        y: 2
        width: parent.width
        height: parent.height
        radius: width / 2
        color: "#33000000"
    }
    ClickArea {
        objectName: "scroll_to_bottom"
        text: "К последним сообщениям"
        anchors.fill: parent
        focusRadius: 22
        onClicked: fab.tapped()
        background: Rectangle {
            radius: width / 2
            color: Theme.colors.surface
            border.width: 0.5
            border.color: Theme.colors.outlineVariant
        }
        contentItem: Icon {
            name: "keyboard_arrow_down"
            size: 24
            color: Theme.colors.onSurfaceVariant
        }
    }
    Rectangle {
        objectName: "scroll_fab_badge"
        visible: fab.unreadCount > 0
        anchors.right: parent.right
        anchors.rightMargin: -2
        y: -4
        width: Math.max(20, count.implicitWidth + 12)
        height: count.implicitHeight + 4
        radius: 12
        color: Theme.colors.primary
        Text {
            id: count
            anchors.centerIn: parent
            text: String(fab.unreadCount)
            font.family: Theme.fontFamily
            font.pixelSize: Theme.type.labelSmall
            font.bold: true
            color: Theme.colors.onPrimary
        }
    }
}
