import QtQuick
import Veltro.Core
import Veltro.Media
import Veltro.People

// The avatar of a group or a channel on its information screen. For an administrator
// (`editable`) the avatar and its camera badge are one button that picks, uploads and sets a new
// photo; the badge turns while that runs.
Item {
    id: root
    property string chatId
    property string title
    property string avatarKey
    property bool editable: false
    property real size: 44  // the radius
    implicitWidth: size * 2
    implicitHeight: size * 2

    EditableChatAvatarState {
        id: avatarState
        chatId: root.chatId
    }

    UserAvatar {
        objectName: "chat_avatar"
        anchors.fill: parent
        radiusPx: root.size
        name: root.title
        seed: root.chatId
        avatarKey: root.avatarKey
    }
    ClickArea {
        objectName: "chat_avatar_edit"
        visible: root.editable
        anchors.fill: parent
        padding: 0
        focusRadius: root.size
        text: "Изменить фото"
        contentItem: Item {}  // the text names it; the avatar and the badge show it
        onClicked: avatarState.pick()
        background: Rectangle {
            radius: root.size
            color: Theme.colors.onSurface
            opacity: parent.down ? 0.12 : parent.hovered ? 0.06 : 0
        }
        Rectangle {
            objectName: "chat_avatar_badge"
            width: 28
            height: 28
            radius: 14
            x: parent.width - width - 2
            y: parent.height - height - 2
            color: Theme.colors.primary
            border.width: 2
            border.color: Theme.colors.surface
            Icon {
                objectName: "chat_avatar_camera"
                visible: !avatarState.busy
                anchors.centerIn: parent
                name: "photo_camera"
                size: 16
                color: "white"
            }
            Spinner {
                objectName: "chat_avatar_busy"
                visible: avatarState.busy
                anchors.centerIn: parent
                size: 16
                color: "white"
            }
        }
    }
}
