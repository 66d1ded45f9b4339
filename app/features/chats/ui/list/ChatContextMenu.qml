import QtQuick
import QtQuick.Controls.Basic
import Veltro.Core

// The chat actions at the pointer: one 48-pixel item per action (key "ctx_" and its id). A
// chosen item's action runs after the menu closes; dismissing it does nothing.
Menu {
    id: menu
    objectName: "chat_context_menu"
    property var actions: []
    signal chosen(string id)

    property string picked
    onClosed: {
        if (picked.length > 0) chosen(picked)
        destroy()
    }

    topPadding: 8
    bottomPadding: 8
    background: Rectangle {
        implicitWidth: 240
        radius: 8
        color: Theme.colors.surfaceContainer
        border.width: 1
        border.color: Theme.colors.outlineVariant
    }

    component ActionItem: AppMenuItem {
        required property int index
        readonly property var entry: menu.actions[index]
        objectName: "ctx_" + entry.id
        text: entry.label
        iconName: entry.icon
        onTriggered: menu.picked = entry.id
    }

    ActionItem { index: 0 }
    ActionItem { index: 1 }
    ActionItem { index: 2 }
    ActionItem { index: 3 }
}
