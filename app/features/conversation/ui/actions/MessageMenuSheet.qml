import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Veltro.Core
import Veltro.Conversation

// The message menu as a sheet from the bottom, for an opening without a pointer position: the
// reaction row first when the message can take reactions, then one row per entry; it scrolls
// when taller than the window allows. Answers with `chosen` and is gone once closed.
Popup {
    id: sheet
    objectName: "message_menu_sheet"
    required property var menu          // MessageActionsState.menuFor
    signal chosen(string result)

    property string result
    function pick(value) {
        result = value
        close()
    }

    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: parent ? Math.min(parent.width, 640) : 400
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height : 0
    height: Math.min(list.implicitHeight + topPadding + bottomPadding, parent ? parent.height * 0.9 : 600)
    padding: 0
    topPadding: 12
    bottomPadding: 12

    onClosed: {
        const value = result
        sheet.destroy()
        if (value.length > 0) chosen(value)
    }

    T.Overlay.modal: Rectangle { color: "#80000000" }
    background: Rectangle {
        radius: 28
        color: Theme.colors.surfaceContainerLow
        // Square lower corners: the sheet stands on the window's bottom edge.
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: parent.radius
            color: parent.color
        }
    }
    contentItem: Flickable {
        clip: true
        contentHeight: list.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        Column {
            id: list
            width: parent.width
            Item {
                objectName: "menu_reactions"
                visible: sheet.menu.reactions
                width: parent.width
                height: visible ? 56 : 0
                ReactionBar {
                    anchors.centerIn: parent
                    current: sheet.menu.current
                    onPicked: emoji => sheet.pick("react:" + emoji)
                }
            }
            Repeater {
                model: sheet.menu.entries
                delegate: MessageMenuEntryRow {
                    required property var modelData
                    entry: modelData
                    width: list.width
                    height: 52
                    leftPadding: 24
                    onClicked: sheet.pick(modelData.action)
                }
            }
        }
    }
}
