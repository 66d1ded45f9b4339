import QtQuick
import QtQuick.Layouts
import Veltro.Core
import Veltro.Conversation

// The composer's part of the chat screen, top to bottom: the edit bar, or the reply bar; the
// mention suggestions; the input row, or the voice recording bar while a voice message
// records. The emoji panel floats over the screen in the wide layout.
ColumnLayout {
    id: area
    objectName: "composer_area"
    property var screenState: null      // ChatScreenState
    property bool wide: false
    property var list: null             // the screen's MessageList
    readonly property alias composerState: composer
    readonly property alias recording: voice.recording

    signal attachRequested()

    // The message menu's reply and edit.
    function startReply(message) { composer.startReply(message) }
    function startEdit(message) { composer.startEdit(message) }
    function focusInput() { inputRow.focusInput() }
    // Saves the draft at once (the screen is closing).
    function flushDraft() { composer.flushDraft() }

    spacing: 0

    ComposerState {
        id: composer
        chatId: area.screenState ? area.screenState.chatId : ""
        chat: area.screenState ? area.screenState.chat : null
        currentUserId: area.screenState ? area.screenState.currentUserId : ""
        onFocusRequested: inputRow.focusInput()
        onSentToBottom: if (area.list) area.list.controller.animateToBottom()
        attachmentCount: tray.count
        onAlbumRequested: (caption, replyToSeq) => tray.trayState.sendAlbum(caption, replyToSeq)
    }
    Component.onDestruction: composer.flushDraft()
    VoiceRecordingState {
        id: voice
        chatId: area.screenState ? area.screenState.chatId : ""
        composer: area.composerState
        onSentToBottom: if (area.list) area.list.controller.animateToBottom()
    }

    EditBar {
        visible: composer.editing
        original: composer.editPreview
        Layout.fillWidth: true
        onCancelled: composer.cancelEdit()
    }
    ReplyBar {
        visible: !composer.editing && composer.replying
        sender: composer.replySender
        preview: composer.replyPreview
        Layout.fillWidth: true
        onCancelled: composer.cancelReply()
    }
    MentionSuggestions {
        visible: composer.mentionMatches.length > 0
        users: composer.mentionMatches
        Layout.fillWidth: true
        onPicked: row => {
            const input = inputRow.input
            composer.applyMention(row, input.text, input.selectionStart, input.selectionEnd,
                                  input.cursorPosition)
        }
    }
    MediaDraftTray {
        id: tray
        chatId: area.screenState ? area.screenState.chatId : ""
        Layout.fillWidth: true
        Layout.preferredHeight: implicitHeight
        onAlbumSent: {
            inputRow.focusInput()
            if (area.list) area.list.controller.animateToBottom()
        }
    }
    ChatComposer {
        id: inputRow
        visible: !voice.recording
        composer: composer
        wide: area.wide
        emojiOpen: !!area.screenState && area.screenState.emojiOpen
        Layout.fillWidth: true
        onAttachRequested: area.attachRequested()
        onVoiceRequested: voice.startVoice()
        onEmojiToggled: {
            if (!area.screenState) return
            area.screenState.emojiOpen = !area.screenState.emojiOpen
            if (!area.screenState.emojiOpen) inputRow.focusInput()
        }
    }
    VoiceRecordingBar {
        visible: voice.recording
        elapsed: voice.elapsedText
        Layout.fillWidth: true
        onCancelRequested: voice.cancelVoice()
        onSendRequested: voice.stopAndSendVoice()
    }
    EmojiPopover {
        visible: inputRow.emojiOpen && area.wide && !composer.editing && !voice.recording
        onPicked: emoji => {
            inputRow.insertAtCursor(emoji)
            inputRow.focusInput()
        }
    }
}
