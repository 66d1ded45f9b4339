import QtQuick
import Veltro.Core

// The tray's last tile: a bordered square with a plus that picks more photos and videos.
ClickArea {
    id: tile
    objectName: "draft_add_more"
    text: "Добавить фото или видео"
    signal tap()
    width: 76
    height: 76
    padding: 0
    background: Rectangle {
        radius: 10
        color: tile.hovered ? Theme.chat.hoverTint : "transparent"
        border.width: 1
        border.color: Theme.colors.outline
    }
    contentItem: Item {
        Icon {
            anchors.centerIn: parent
            name: "add"
            size: 28
            color: Theme.colors.onSurfaceVariant
        }
    }
    onClicked: tile.tap()
}
