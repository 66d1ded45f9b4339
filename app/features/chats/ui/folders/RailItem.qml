import QtQuick
import Veltro.Core

// One entry of the folder rail: its glyph with the unread badge, and its label under it.
ClickArea {
    id: item
    text: label
    property string label
    property bool selected: false
    property int badge: 0
    property string badgeText
    property string iconName
    property string emoji
    property bool editable: false
    signal edit()

    implicitHeight: 64
    focusRadius: 12
    focusMargin: 2
    onPressAndHold: if (editable) edit()

    // The selected entry is told by its colours alone; the box is only the pointer's feedback.
    background: Rectangle {
        anchors.fill: parent
        anchors.margins: 4
        radius: 12
        color: Theme.colors.onSurface
        opacity: item.down ? 0.10 : item.hovered ? 0.05 : 0
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: if (item.editable) item.edit()
    }
    contentItem: Item {
        Item {
            id: glyph
            width: 24; height: 24
            anchors.horizontalCenter: parent.horizontalCenter
            y: (parent.height - height - 4 - caption.height) / 2
            Text {
                anchors.centerIn: parent
                visible: item.emoji.length > 0
                text: item.emoji
                textFormat: Text.PlainText
                font.pixelSize: Theme.type.folderEmoji
                height: 24
                verticalAlignment: Text.AlignVCenter
            }
            Icon {
                anchors.centerIn: parent
                visible: item.emoji.length === 0
                name: item.iconName
                size: 24
                color: item.selected ? Theme.colors.primary : Theme.colors.onSurfaceVariant
            }
            Rectangle {
                objectName: item.objectName + "_badge"
                visible: item.badge > 0
                x: parent.width + 8 - width / 2
                y: -4
                height: 16
                width: Math.max(16, badgeLabel.implicitWidth + 8)
                radius: 8
                color: Theme.colors.primary
                Text {
                    id: badgeLabel
                    objectName: item.objectName + "_badge_text"
                    anchors.centerIn: parent
                    text: item.badgeText
                    textFormat: Text.PlainText
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.type.badge
                    font.weight: Font.DemiBold
                    color: Theme.colors.onPrimary
                }
            }
        }
        Text {
            id: caption
            anchors.top: glyph.bottom
            anchors.topMargin: 4
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 4
            anchors.rightMargin: 4
            text: item.label
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            horizontalAlignment: Text.AlignHCenter
            font.family: Theme.fontFamily
            font.pixelSize: Theme.type.labelSmall
            font.weight: item.selected ? Font.DemiBold : Font.Normal
            color: item.selected ? Theme.colors.primary : Theme.colors.onSurfaceVariant
        }
    }
}
