import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Layouts
import Veltro.Core

// Removing a contact asks twice: a sheet from the bottom with the one remove row, then a dialog.
// Closing either in any other way ends it; `confirmed` comes only after both.
Item {
    id: removal
    signal confirmed(string userId)
    property var contact: null  // id, username, title

    function ask(contact) {
        removal.contact = contact
        sheet.picked = false
        sheet.open()
    }

    Popup {
        id: sheet
        objectName: "contact_delete_sheet"
        property bool picked: false
        parent: T.Overlay.overlay
        width: parent ? parent.width : 360
        x: 0
        y: parent ? parent.height - height : 0
        modal: true
        focus: true
        padding: 0
        topPadding: 12
        bottomPadding: 12
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onClosed: if (picked) dialog.open()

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
        contentItem: ClickArea {
            id: deleteRow
            objectName: "contact_delete_action"
            text: removal.contact ? "Удалить " + removal.contact.title + " из контактов" : ""
            implicitHeight: 56
            onClicked: {
                sheet.picked = true
                sheet.close()
            }
            background: Rectangle {
                color: deleteRow.hovered || deleteRow.pressed ? Theme.chat.hoverTint : "transparent"
            }
            contentItem: Row {
                leftPadding: 24
                spacing: 16
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "person_remove"
                    size: 24
                    color: Theme.colors.error
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: deleteRow.text
                    textFormat: Text.PlainText
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.type.bodyLarge
                    color: Theme.colors.onSurface
                }
            }
        }
    }
    AppDialog {
        id: dialog
        objectName: "contact_delete_dialog"
        parent: T.Overlay.overlay
        title: "Удалить контакт"
        confirmText: "Удалить"
        confirmKey: "contact_delete_confirm"
        destructive: true
        onConfirmed: {
            const id = removal.contact ? removal.contact.id : ""
            close()
            if (id.length > 0) removal.confirmed(id)
        }
        Text {
            Layout.fillWidth: true
            text: removal.contact ? "Удалить " + removal.contact.title + " из списка контактов?" : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.type.message
            color: Theme.colors.onSurfaceVariant
        }
    }
}
