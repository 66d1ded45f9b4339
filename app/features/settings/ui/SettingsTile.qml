import QtQuick
import QtQuick.Layouts
import Veltro.Core

// A dense list tile: a leading icon, the title, an optional one-line subtitle and a trailing
// icon (a chevron, or 18 pixels for "open_in_new"); `danger` paints the icon and title in the
// error colour.
ClickArea {
    id: root
    text: title
    property string title
    property string subtitle
    property string iconName
    property string trailingIcon: ""
    property bool danger: false
    property bool strongTitle: false
    property alias leadingItem: leadingSlot.data
    Layout.fillWidth: true
    implicitHeight: Math.max(48, column.implicitHeight + 16)
    padding: 0
    leftPadding: 16
    rightPadding: 16
    focusRadius: 10
    focusMargin: 2

    background: Rectangle {
        color: Theme.colors.onSurface
        opacity: root.down ? 0.1 : root.hovered ? 0.05 : 0
    }
    contentItem: RowLayout {
        spacing: 16
        Item {
            id: leadingSlot
            Layout.preferredWidth: root.iconName.length > 0 ? 24 : childrenRect.width
            Layout.preferredHeight: root.iconName.length > 0 ? 24 : childrenRect.height
            Icon {
                visible: root.iconName.length > 0
                anchors.centerIn: parent
                name: root.iconName
                color: root.danger ? Theme.colors.error : Theme.colors.onSurfaceVariant
            }
        }
        ColumnLayout {
            id: column
            Layout.fillWidth: true
            spacing: 2
            Text {
                text: root.title
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.type.message
                font.weight: root.strongTitle ? Font.DemiBold : Font.Normal
                color: root.danger ? Theme.colors.error : Theme.colors.onSurface
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Text {
                objectName: root.objectName.length > 0 ? root.objectName + "_subtitle" : ""
                visible: root.subtitle.length > 0
                text: root.subtitle
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.type.subtitle
                color: Theme.colors.onSurfaceVariant
                elide: Text.ElideRight
                maximumLineCount: 1
                Layout.fillWidth: true
            }
        }
        Icon {
            visible: root.trailingIcon.length > 0
            name: root.trailingIcon
            size: root.trailingIcon === "open_in_new" ? 18 : 24
        }
    }
}
