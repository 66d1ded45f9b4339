import QtQuick
import QtQuick.Layouts
import Veltro.Core

// The two filter chips above the list; choosing one tells `chosen`, also when it is already the
// current one (a chip is never switched off).
RowLayout {
    id: bar
    objectName: "chat_filter_bar"
    property string filter: "all"  // "all" or "unread"
    signal chosen(string filter)
    spacing: 8

    component Chip: ClickArea {
        id: chip
        property string value
        property string label
        text: label
        readonly property bool selected: bar.filter === value
        implicitHeight: 32
        leftPadding: selected ? 8 : 12
        rightPadding: 12
        topPadding: 0
        bottomPadding: 0
        focusRadius: 8
        onClicked: bar.chosen(value)
        background: Rectangle {
            radius: 8
            color: chip.selected ? Theme.colors.secondaryContainer : "transparent"
            border.width: chip.selected ? 0 : 1
            border.color: Theme.colors.outlineVariant
            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                color: Theme.colors.onSurface
                opacity: chip.pressed ? 0.12 : chip.hovered ? 0.08 : 0
            }
        }
        contentItem: Row {
            spacing: 8
            Icon {
                visible: chip.selected
                name: "done"
                size: 18
                anchors.verticalCenter: parent.verticalCenter
                color: Theme.colors.onSecondaryContainer
            }
            Text {
                text: chip.label
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.type.titleSmall
                font.weight: Font.Medium
                anchors.verticalCenter: parent.verticalCenter
                color: chip.selected ? Theme.colors.onSecondaryContainer : Theme.colors.onSurfaceVariant
            }
        }
    }

    Chip {
        objectName: "filter_all"
        value: "all"
        label: "Все"
    }
    Chip {
        objectName: "filter_unread"
        value: "unread"
        label: "Непрочитанные"
    }
    Item { Layout.fillWidth: true }
}
