import QtQuick
import Veltro.Core
import Veltro.Conversation

// The actions on messages of one chat screen: the message menu with its reaction row,
// reactions and the quick reaction, pinning, copying, saving, deleting, forwarding, reporting,
// retrying, and the selection. Stand-in until the actions arrive.
Item {
    id: actions
    property var screenState: null      // ChatScreenState
    property var list: null             // MessageList
    property var composer: null         // ComposerArea
    property var forwardPicker: null    // ForwardPicker
    property var reportSheet: null      // ReportSheet

    readonly property var selectedSeqs: []
    readonly property bool selectionMode: false

    function showMenu(message, position) {}
    function toggleReaction(message, emoji) {}
    function quickReact(message) {}
    function toggleSelect(message) {}
    function clearSelection() {}
}
