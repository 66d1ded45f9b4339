import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltro.Core
import Veltro.Conversation

// The top bar while messages are selected: close (clears the selection), the number of selected
// messages, and forwarding or deleting them all.
Rectangle {
    id: bar
    objectName: "selection_app_bar"
    property var actions: null          // MessageActions
    implicitHeight: 56
    color: Theme.colors.surface

    component BarButton: ClickArea {
        id: button
        property string iconName
        property string tip
        Layout.preferredWidth: 40
        Layout.preferredHeight: 40
        padding: 8
        focusRadius: 20
        text: tip
        ToolTip.visible: hovered
        ToolTip.text: tip
        ToolTip.delay: 600
        background: Rectangle {
            radius: width / 2
            color: Theme.colors.onSurface
            opacity: button.pressed ? 0.12 : button.hovered ? 0.08 : 0
        }
        contentItem: Icon { name: button.iconName; color: Theme.colors.onSurface }
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 4
        anchors.rightMargin: 8
        spacing: 4

        BarButton {
            objectName: "selection_cancel"
            iconName: "close"
            tip: "Отменить"
            onClicked: if (bar.actions) bar.actions.clearSelection()
        }
        Text {
            objectName: "selection_count"
            text: bar.actions ? bar.actions.selectedCount : 0
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.type.panelTitle
            font.weight: Font.DemiBold
            color: Theme.colors.onSurface
            Layout.leftMargin: 12
            Layout.fillWidth: true
        }
        BarButton {
            objectName: "selection_forward"
            iconName: "forward"
            tip: "Переслать"
            onClicked: if (bar.actions) bar.actions.forwardSelected()
        }
        BarButton {
            objectName: "selection_delete"
            iconName: "delete_outline"
            tip: "Удалить"
            onClicked: if (bar.actions) bar.actions.deleteSelected()
        }
    }
}
