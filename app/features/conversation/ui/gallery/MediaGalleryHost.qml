import QtQuick
import Veltro.Conversation

// The place the gallery opens in: it covers the page that holds it (the conversation, so the
// content pane beside the chat list in a wide window and the whole window in a narrow one), and
// closing it shows that page again as it was. Nothing of a closed gallery remains.
Loader {
    id: host
    objectName: "media_gallery_host"
    readonly property bool isOpen: active
    property var openItems: []
    property int openIndex: 0
    // Focus to give back when the gallery closes.
    property Item returnFocusTo: null

    active: false
    focus: active
    sourceComponent: MediaGalleryScreen {
        focus: true
        items: host.openItems
        initialIndex: host.openIndex
        onCloseRequested: host.close()
    }

    // Opens the gallery with `items` (attachmentId, clientMsgId, isVideo each) at `initialIndex`;
    // an empty list opens nothing.
    function open(items, initialIndex) {
        if (!items || items.length === 0) return
        openItems = items
        openIndex = Math.max(0, Math.min(initialIndex, items.length - 1))
        active = true
        forceActiveFocus()
    }
    // Closes the gallery; false when it was not open.
    function close() {
        if (!active) return false
        active = false
        openItems = []
        if (returnFocusTo) returnFocusTo.forceActiveFocus()
        return true
    }
}
