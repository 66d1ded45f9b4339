import QtQuick

// Scrolls `flickable` so that the item given the keyboard focus inside it is fully in view.
Item {
    id: follower
    required property Flickable flickable

    Connections {
        target: follower.Window.window
        function onActiveFocusItemChanged() {
            const window = follower.Window.window
            const item = window ? window.activeFocusItem : null
            const content = follower.flickable.contentItem
            let inside = item
            while (inside && inside !== content) inside = inside.parent
            if (!inside) return
            const top = item.mapToItem(content, 0, 0).y - 8
            const bottom = top + item.height + 16
            const view = follower.flickable
            const maxY = Math.max(0, view.contentHeight - view.height)
            if (top < view.contentY) view.contentY = Math.max(0, top)
            else if (bottom > view.contentY + view.height) view.contentY = Math.min(maxY, bottom - view.height)
        }
    }
}
