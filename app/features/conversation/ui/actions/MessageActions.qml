import QtQuick
import QtQuick.Templates as T
import Veltro.Core
import Veltro.Moderation
import Veltro.Conversation

// The actions on messages of one chat screen: the message menu with its reaction row,
// reactions and the quick reaction, pinning, copying, saving, deleting, forwarding, reporting,
// retrying, and the selection. `MessageActionsState` decides; this file opens the menu, the
// delete dialog, the forward picker and the report sheet and hands their answers back.
Item {
    id: actions
    objectName: "message_actions"
    property var screenState: null      // ChatScreenState
    property var list: null             // MessageList
    property var composer: null         // ComposerArea
    property var forwardPicker: null    // ForwardPicker
    // The header's sheet reports users; a message is reported through a sheet of its own, so
    // that neither changes the other's target.
    property var reportSheet: null      // ReportSheet

    readonly property var selectedSeqs: state.selectedSeqs
    readonly property bool selectionMode: state.selectionMode
    readonly property int selectedCount: state.selectedCount

    // A MessageRecord; `position` is a point in the window, or undefined for the sheet form.
    function showMenu(message, position) {
        const menu = state.menuFor(message)
        if (!menu.shown) return
        const overlay = T.Overlay.overlay
        if (!overlay) return
        // Shown in the window's overlay, owned by this item: a menu still open when the screen
        // goes, goes with it, and no choice reaches a screen that is gone.
        const shown = position === undefined || position === null
                      ? sheetMenu.createObject(actions, { parent: overlay, menu: menu })
                      : popupMenu.createObject(actions, { parent: overlay, menu: menu, position: position })
        shown.chosen.connect(result => state.choose(message, result))
        shown.open()
    }
    function toggleReaction(message, emoji) { state.toggleReaction(message, emoji) }
    function quickReact(message) { state.quickReact(message) }
    function toggleSelect(message) { state.toggleSelect(message) }
    function clearSelection() { state.clearSelection() }
    function forwardSelected() { state.forwardSelected() }
    function deleteSelected() { state.deleteSelected() }

    MessageActionsState {
        id: state
        chatId: actions.screenState ? actions.screenState.chatId : ""
        currentUserId: actions.screenState ? actions.screenState.currentUserId : ""
        chat: actions.screenState ? actions.screenState.chat : null
        items: actions.list ? actions.list.items : null
        onReplyRequested: message => { if (actions.composer) actions.composer.startReply(message) }
        onEditRequested: message => { if (actions.composer) actions.composer.startEdit(message) }
        onDeleteConfirmationRequested: (title, allowForEveryone) => deleteDialog.ask(title, allowForEveryone)
        onForwardTargetRequested: {
            if (actions.forwardPicker) actions.forwardPicker.show()
            else state.answerForward("")
        }
        onReportRequested: serverIds => {
            messageReport.targetMessageIds = serverIds
            messageReport.open()
        }
    }
    Connections {
        target: actions.forwardPicker
        function onPicked(chatId) { state.answerForward(chatId) }
        function onDismissed() { state.answerForward("") }
    }

    Component {
        id: popupMenu
        MessageMenuPopup {}
    }
    Component {
        id: sheetMenu
        MessageMenuSheet {}
    }
    DeleteConfirmDialog {
        id: deleteDialog
        onAnswered: answer => state.answerDelete(answer)
    }
    ReportSheet {
        id: messageReport
        targetType: "message"
    }
}
