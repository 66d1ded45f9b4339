import QtQuick
import Veltro.Core

// The chosen group members as chips in the order of choice; a chip's close mark removes it.
Flow {
    id: chips
    property var members: []  // id, title
    signal removed(string userId)
    spacing: 8

    Repeater {
        model: chips.members
        delegate: Rectangle {
            id: chip
            required property var modelData
            objectName: "chip_" + modelData.id
            height: 32
            width: label.implicitWidth + 12 + 32
            radius: 8
            color: Theme.colors.secondaryContainer
            Text {
                id: label
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, 220)
                text: chip.modelData.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: Theme.fontFamily
                font.pixelSize: Theme.type.bodyMedium
                color: Theme.colors.onSecondaryContainer
            }
            ClickArea {
                objectName: "chip_remove_" + chip.modelData.id
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 32
                height: 32
                focusRadius: 16
                text: "Убрать"
                onClicked: chips.removed(chip.modelData.id)
                contentItem: Item {
                    Icon {
                        anchors.centerIn: parent
                        name: "cancel"
                        size: 18
                        color: Theme.colors.onSecondaryContainer
                    }
                }
            }
        }
    }
}
