import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Veltro.Core
import Veltro.Conversation

// The message menu at the pointer: the reaction row when the message can take reactions, then
// one row per entry; kept inside the window. Made for one opening, it answers with `chosen`
// (an action, or "react:" + emoji) and is gone once closed.
Popup {
    id: popup
    objectName: "message_menu"
    required property var menu          // MessageActionsState.menuFor
    required property point position
    signal chosen(string result)

    property string result
    function pick(value) {
        result = value
        close()
    }

    readonly property real overlayWidth: parent ? parent.width : 0
    readonly property real overlayHeight: parent ? parent.height : 0
    // As wide as the longest label needs (or the reaction row), within 180 to 240.
    FontMetrics {
        id: metrics
        font.family: Theme.fontFamily
        font.pixelSize: Theme.type.bodyMedium
    }
    readonly property real naturalWidth: {
        let widest = 0
        for (const entry of menu.entries) widest = Math.max(widest, metrics.advanceWidth(entry.label))
        return Math.max(16 + 20 + 12 + widest + 16, menu.reactions ? bar.implicitWidth + 12 : 0)
    }
    width: Math.max(180, Math.min(240, naturalWidth))
    height: list.implicitHeight + topPadding + bottomPadding
    x: Math.max(0, Math.min(position.x, overlayWidth - width))
    y: Math.max(0, Math.min(position.y, overlayHeight - height))
    padding: 0
    topPadding: 6
    bottomPadding: 6
    modal: false
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    onClosed: {
        const value = result
        popup.destroy()
        if (value.length > 0) chosen(value)
    }

    background: Rectangle {
        radius: 12
        color: Theme.colors.surfaceContainer
        border.width: 1
        border.color: Theme.colors.outlineVariant
    }
    contentItem: Column {
        id: list
        Item {
            objectName: "menu_reactions"
            visible: popup.menu.reactions
            width: parent.width
            height: visible ? 48 : 0
            ReactionBar {
                id: bar
                anchors.centerIn: parent
                current: popup.menu.current
                onPicked: emoji => popup.pick("react:" + emoji)
            }
        }
        Repeater {
            model: popup.menu.entries
            delegate: MessageMenuEntryRow {
                required property var modelData
                entry: modelData
                width: list.width
                height: 40
                onClicked: popup.pick(modelData.action)
            }
        }
    }
}
