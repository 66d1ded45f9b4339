import QtQuick
import Veltro.Core
import Veltro.Chats

// The folders of the narrow layout: a row of chips above the chat list's filter, absent while
// the user has no folders. Choosing a chip selects it; the strip shows no badges.
Item {
    id: strip
    objectName: "folder_strip"
    implicitHeight: folders.hasFolders ? 44 : 0
    visible: folders.hasFolders

    FoldersState { id: folders }
    FolderEditorLauncher { id: editor }

    ListView {
        anchors.fill: parent
        orientation: ListView.Horizontal
        leftMargin: 12
        rightMargin: 12
        spacing: 8
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: folders.folders
        header: Item {
            width: all.width + 8
            height: 44
            StripChip {
                id: all
                objectName: "folder_strip_all"
                anchors.verticalCenter: parent.verticalCenter
                label: "Все"
                selected: folders.selectedFolderId.length === 0
                onClicked: folders.select("")
            }
        }
        delegate: Item {
            id: slot
            required property var model
            width: chip.width
            height: 44
            StripChip {
                id: chip
                objectName: "folder_strip_" + slot.model.folderId
                anchors.verticalCenter: parent.verticalCenter
                label: slot.model.emoji.length > 0 ? slot.model.emoji + " " + slot.model.name
                                                   : slot.model.name
                selected: folders.selectedFolderId === slot.model.folderId
                editable: true
                onClicked: folders.select(slot.model.folderId)
                onEdit: editor.open(slot.model.folder)
            }
        }
        footer: Item {
            width: add.width + 8
            height: 44
            StripChip {
                id: add
                objectName: "folder_add_strip"
                x: 8
                anchors.verticalCenter: parent.verticalCenter
                label: "Папка"
                iconName: "add"
                onClicked: editor.open(null)
            }
        }
    }
}
