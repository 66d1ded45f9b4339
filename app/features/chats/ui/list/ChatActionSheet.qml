import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Veltro.Core

// The chat actions as a modal sheet at the bottom of the window: one row per action (key
// "sheet_" and its id). A tap closes the sheet first, then runs the action.
Popup {
    id: sheet
    objectName: "chat_action_sheet"
    property var actions: []
    signal chosen(string id)

    property string picked
    onClosed: {
        if (picked.length > 0) chosen(picked)
        destroy()
    }

    readonly property Item overlay: T.Overlay.overlay
    width: overlay ? overlay.width : 360
    x: 0
    y: overlay ? overlay.height - height : 0
    modal: true
    focus: true
    padding: 0
    topPadding: 12
    bottomPadding: 12
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    T.Overlay.modal: Rectangle { color: "#80000000" }
    background: Rectangle {
        radius: 16
        color: Theme.colors.surfaceContainerHigh
        // Square off the bottom corners, which sit on the window's edge.
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: parent.radius
            color: parent.color
        }
    }
    contentItem: Column {
        Repeater {
            model: sheet.actions
            delegate: ClickArea {
                id: row
                required property var modelData
                objectName: "sheet_" + modelData.id
                width: sheet.width
                height: 56
                onClicked: {
                    sheet.picked = modelData.id
                    sheet.close()
                }
                contentItem: Row {
                    leftPadding: 24
                    spacing: 16
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: row.modelData.icon
                        size: 24
                        color: Theme.colors.onSurfaceVariant
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.modelData.label
                        textFormat: Text.PlainText
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.type.bodyLarge
                        color: Theme.colors.onSurface
                    }
                }
                background: Rectangle {
                    color: row.hovered || row.pressed ? Theme.chat.hoverTint : "transparent"
                }
            }
        }
    }
}
