import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltro.Core
import Veltro.Conversation

// The attach button's sheet: a modal sheet from the bottom of the window whose rows each close
// it with their word and then run their operation. A poll: the poll dialog, then the send, then
// the list moves to its newest message. Dismissing the sheet or the dialog does nothing.
Item {
    id: menu
    property var screenState: null      // ChatScreenState
    property var list: null             // MessageList

    width: 0
    height: 0

    // One choice at a time: a poll still being sent finishes before the sheet opens again. The
    // sheet and the dialog belong to the screen, so that they go when it does.
    function open() {
        if (attaching.busy)
            return null
        const shown = sheetComponent.createObject(menu)
        shown.open()
        return shown
    }

    function run(word) {
        if (word === "poll")
            createPoll()
    }

    function createPoll() {
        const dialog = pollDialogComponent.createObject(menu)
        dialog.open()
    }

    AttachMenuState {
        id: attaching
        chatId: menu.screenState ? menu.screenState.chatId : ""
        onPollSent: if (menu.list) menu.list.controller.animateToBottom()
    }

    Component {
        id: pollDialogComponent
        PollCreateDialog {
            onCreated: draft => attaching.createPoll(draft)
            onClosed: destroy()
        }
    }

    Component {
        id: sheetComponent
        Popup {
            id: sheet
            objectName: "attach_sheet"
            property string picked
            readonly property Item area: T.Overlay.overlay

            modal: true
            focus: true
            closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
            parent: area
            width: area ? Math.min(area.width, 640) : 400
            x: area ? (area.width - width) / 2 : 0
            y: area ? area.height - height : 0
            height: Math.min(body.implicitHeight + topPadding + bottomPadding,
                             area ? area.height : 800)
            padding: 0
            topPadding: 8
            bottomPadding: 8

            onClosed: {
                const word = picked
                sheet.destroy()
                menu.run(word)
            }

            T.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.4) }
            enter: Transition { NumberAnimation { property: "y"; from: sheet.area ? sheet.area.height : 0; duration: 180; easing.type: Easing.OutCubic } }
            background: Rectangle {
                color: Theme.colors.surfaceContainer
                radius: 28
                Rectangle {  // square lower corners: the sheet stands on the window's edge
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    height: 28
                    color: parent.color
                }
            }

            contentItem: ColumnLayout {
                id: body
                spacing: 0

                Rectangle {  // the drag handle: a downward drag closes the sheet
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 4
                    Layout.bottomMargin: 8
                    width: 32; height: 4; radius: 2
                    color: Theme.colors.onSurfaceVariant
                    opacity: 0.4
                    DragHandler {
                        target: null
                        xAxis.enabled: false
                        onActiveChanged: if (!active && translation.y > 48) sheet.close()
                    }
                }
                AttachRow {
                    objectName: "attach_poll"
                    iconName: "poll"
                    title: "Голосование"
                    onClicked: {
                        sheet.picked = "poll"
                        sheet.close()
                    }
                }
            }
        }
    }
}
