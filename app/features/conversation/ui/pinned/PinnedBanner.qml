import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltro.Core

// The strip under the chat header with the chat's pinned message: a tap leads to the message,
// the close button (for those who may pin) unpins it.
Rectangle {
    id: banner
    objectName: "pinned_banner_box"
    // The pinned MessageRecord when it is in the loaded window, else null.
    property var message: null
    property string preview: "Закреплённое сообщение"
    property bool canUnpin: false
    signal tapped()
    signal unpinRequested()

    implicitHeight: content.implicitHeight + 12
    color: Theme.colors.surface

    ClickArea {
        objectName: "pinned_banner"
        text: "Закреплённое сообщение: " + banner.preview
        contentItem: Item {}  // the text names it; the row beside it shows it
        anchors.fill: parent
        onClicked: banner.tapped()
        background: Rectangle {
            color: Theme.colors.onSurface
            opacity: parent.pressed ? 0.08 : parent.hovered ? 0.04 : 0
        }
    }
    RowLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 12
        anchors.rightMargin: 4
        spacing: 8
        Rectangle {
            Layout.preferredWidth: 3
            Layout.preferredHeight: 32
            radius: 1.5
            color: Theme.colors.primary
        }
        Icon {
            name: "push_pin"
            size: 16
            color: Theme.colors.primary
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 1
            Text {
                text: "Закреплённое сообщение"
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.type.labelMedium
                font.weight: Font.DemiBold
                color: Theme.colors.primary
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Text {
                objectName: "pinned_preview"
                text: banner.preview
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.type.subtitle
                color: Theme.colors.onSurfaceVariant
                maximumLineCount: 1
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }
        ClickArea {
            id: unpin
            objectName: "pinned_unpin"
            visible: banner.canUnpin
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            padding: 10
            focusRadius: 20
            ToolTip.visible: hovered
            text: "Открепить"
            ToolTip.text: text
            ToolTip.delay: 600
            onClicked: banner.unpinRequested()
            background: Rectangle {
                radius: width / 2
                color: Theme.colors.onSurface
                opacity: unpin.pressed ? 0.12 : unpin.hovered ? 0.08 : 0
            }
            contentItem: Icon {
                name: "close"
                size: 20
                color: Theme.colors.onSurfaceVariant
            }
        }
    }
    Divider {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        thickness: 0.5
    }
}
