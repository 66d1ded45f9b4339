import QtQuick
import QtQuick.Controls.Basic
import Veltro.Core
import Veltro.Chats

// The folders of the wide layout: a narrow column with "Все", one entry per folder with its
// unread badge, and the button that makes a new folder.
Rectangle {
    id: rail
    objectName: "folder_rail"
    implicitWidth: 76
    color: Theme.colors.surfaceContainerLow

    FoldersState { id: folders }
    FolderEditorLauncher { id: editor }

    ListView {
        id: list
        anchors.top: parent.top
        anchors.topMargin: 8
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: add.top
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: folders.folders
        header: RailItem {
            objectName: "folder_rail_all"
            width: ListView.view.width
            label: "Все"
            iconName: "chat_bubble_outline"
            selected: folders.selectedFolderId.length === 0
            badge: folders.totalUnread
            badgeText: folders.totalBadgeText
            onClicked: folders.select("")
        }
        delegate: RailItem {
            required property var model
            objectName: "folder_rail_" + model.folderId
            width: ListView.view.width
            label: model.name
            emoji: model.emoji
            iconName: "folder_open"
            selected: folders.selectedFolderId === model.folderId
            badge: model.unread
            badgeText: model.badgeText
            editable: true
            onClicked: folders.select(model.folderId)
            onEdit: editor.open(model.folder)
        }
    }

    ClickArea {
        id: add
        objectName: "folder_add"
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 8
        anchors.horizontalCenter: parent.horizontalCenter
        width: 48; height: 48
        focusRadius: 24
        text: "Новая папка"
        ToolTip.visible: hovered
        ToolTip.text: text
        background: Rectangle {
            radius: 24
            color: Theme.colors.onSurface
            opacity: add.down ? 0.10 : add.hovered ? 0.05 : 0
        }
        contentItem: Item { Icon { anchors.centerIn: parent; name: "add"; size: 24 } }
        onClicked: editor.open(null)
    }
}
