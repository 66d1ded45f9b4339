import QtQuick
import QtQuick.Layouts
import Veltro.Core

// The floating "Создать" button with a check mark, at the corner its user anchors it to; it
// moves up while the bottom bar shows a message, which would cover it in a narrow window.
ClickArea {
    id: button
    text: "Создать"
    anchors.rightMargin: 16
    anchors.bottomMargin: 16 + (Services.messages.showing ? 72 : 0)
    Behavior on anchors.bottomMargin { NumberAnimation { duration: 150 } }
    implicitHeight: 56
    implicitWidth: row.implicitWidth + 40
    focusRadius: 16
    opacity: enabled ? 1 : 0.5
    background: Rectangle {
        radius: 16
        color: Theme.colors.primaryContainer
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: Theme.colors.onPrimaryContainer
            opacity: button.down ? 0.12 : button.hovered ? 0.08 : 0
        }
    }
    contentItem: Item {
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 10
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "check"
                size: 22
                color: Theme.colors.onPrimaryContainer
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: button.text
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.type.titleMedium
                font.weight: Font.DemiBold
                color: Theme.colors.onPrimaryContainer
            }
        }
    }
}
