import QtQuick
import Veltro.Core

// The blocked users: the app bar with its way back; the list comes with moderation.
Rectangle {
    objectName: "blocked_users_screen"
    color: Theme.colors.surface

    TitleBar {
        title: "Заблокированные пользователи"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
    }
}
