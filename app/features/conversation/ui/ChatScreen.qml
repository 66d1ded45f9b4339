import QtQuick
import QtQuick.Layouts
import Veltro.Core
import Veltro.Chats
import Veltro.Calls
import Veltro.Moderation
import Veltro.People
import Veltro.Conversation

// The screen of one conversation at "/chats/:id": the header, then over the conversation
// backdrop the connection banner, the pinned message, the message list and the composer's bar.
// The state decides; this file lays out and forwards input.
Item {
    id: screen
    objectName: "chat_screen"
    property string chatId
    property var title: null
    readonly property bool wide: Responsive.isWideLayout(Window.width)

    // Ctrl+V (or Meta+V) inside the screen, for pasting an image; the focused field still pastes
    // its text.
    signal pasteImageRequested()

    // Opens the media gallery over the conversation at `index` of `items` (a list of
    // mediaGalleryItem values, in the chat's order), as a tap on a photo, a video or an album
    // tile asks.
    function openGallery(items, index) { gallery.open(items, index) }

    // The system back action: true when it closed something of the screen instead (the gallery
    // first, as the page over the conversation).
    function handleBack() { return gallery.close() || state.handleBack() }

    // Takes the keyboard focus as the screen shows again after a page over it: the composer's
    // field when there is one to type in, else the screen itself, whose keys go back.
    function resumeFocus() {
        if (composer.visible && !composer.recording) composer.focusInput()
        else screen.forceActiveFocus()
    }

    ChatScreenState {
        id: state
        chatId: screen.chatId
        routeTitle: screen.title
        windowLimit: messages.items.windowLimit
        onBlockConfirmationRequested: (title, text) => {
            blockDialog.title = title
            blockDialog.text = text
            blockDialog.answer = false
            blockDialog.open()
        }
        onReportRequested: userId => {
            reportSheet.targetUserId = userId
            reportSheet.open()
        }
        onProfileRequested: (user, userId, chatId, offersSearch) => {
            profileSheet.user = user
            profileSheet.userId = userId
            profileSheet.chatId = chatId
            profileSheet.offersSearch = offersSearch
            profileSheet.open()
        }
        onDismissInputRequested: screen.forceActiveFocus()
        onSearchRequested: searchBar.open()
        onCloseSearchRequested: searchBar.close()
        onClearSelectionRequested: actions.clearSelection()
        onCallPermissionRefused: (permanently, video) => callPermission.refused(permanently, video)
        selectionActive: actions.selectionMode
    }
    CallPermissionFeedback { id: callPermission }

    Keys.onPressed: event => {
        const altLeft = event.key === Qt.Key_Left && (event.modifiers & Qt.AltModifier)
        if ((event.key === Qt.Key_Escape || event.key === Qt.Key_Back || altLeft) && screen.handleBack())
            event.accepted = true
    }

    PasteKeyHook {
        scope: gallery.isOpen ? null : screen
        onPasteKey: screen.pasteImageRequested()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // One top bar at a time: the selection's, the search's, or the chat's header.
        SelectionAppBar {
            visible: actions.selectionMode
            actions: actions
            Layout.fillWidth: true
        }
        MessageSearchBar {
            id: searchBar
            visible: state.searchOpen && !actions.selectionMode
            screenState: state
            list: messages
            Layout.fillWidth: true
        }
        ChatAppBar {
            visible: !state.searchOpen && !actions.selectionMode
            screenState: state
            wide: screen.wide
            Layout.fillWidth: true
        }
        Divider {}
        ChatBackground {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ColumnLayout {
                anchors.fill: parent
                spacing: 0

                ConnectionBanner { Layout.fillWidth: true }
                MessageSearchResultsPanel {
                    visible: state.searchOpen
                    searchBar: searchBar
                    Layout.fillWidth: true
                }
                PinnedBanner {
                    visible: state.pinnedSeq > 0 && !state.searchOpen
                    message: state.pinnedMessage
                    preview: state.pinnedPreview
                    canUnpin: state.canPin
                    Layout.fillWidth: true
                    onTapped: if (state.pinnedMessage !== null) messages.scrollToSeq(state.pinnedSeq)
                    onUnpinRequested: state.unpin()
                }
                MessageList {
                    id: messages
                    chatId: screen.chatId
                    currentUserId: state.currentUserId
                    chat: state.chat
                    blockedUserIds: state.blockedUserIds
                    selectionMode: actions.selectionMode
                    selectedSeqs: actions.selectedSeqs
                    desktop: true
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    onProfileRequested: userId => state.openProfile(userId)
                    onDismissInputRequested: state.dismissInput()
                    onMenuRequested: (message, position) => actions.showMenu(message, position)
                    onReactRequested: (message, emoji) => actions.toggleReaction(message, emoji)
                    onQuickReactRequested: message => actions.quickReact(message)
                    onToggleSelectRequested: message => actions.toggleSelect(message)
                    onReplyRequested: message => composer.startReply(message)
                    onGalleryRequested: (items, index) => screen.openGallery(items, index)
                }
                // Readers of a channel get the footer; everyone else (and a chat still loading)
                // the composer, which keeps a voice recording it runs.
                ComposerArea {
                    id: composer
                    visible: !footer.visible
                    screenState: state
                    wide: screen.wide
                    list: messages
                    Layout.fillWidth: true
                    onAttachRequested: attachMenu.open()
                }
                ChannelFooter {
                    id: footer
                    visible: state.isChannel && !!state.chat && state.chat.myRole !== "admin" && !composer.recording
                    screenState: state
                    Layout.fillWidth: true
                }
            }
        }
    }

    AppDialog {
        id: blockDialog
        objectName: "block_dialog"
        property string text
        property bool answer: false
        confirmText: "Заблокировать"
        confirmKey: "block_confirm"
        onConfirmed: {
            answer = true
            close()
        }
        onClosed: state.answerBlock(answer)
        Text {
            text: blockDialog.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.type.bodyMedium
            color: Theme.colors.onSurfaceVariant
            Layout.fillWidth: true
        }
    }
    ReportSheet {
        id: reportSheet
        targetType: "user"
    }
    MessageActions {
        id: actions
        screenState: state
        list: messages
        composer: composer
        forwardPicker: forwardPicker
        reportSheet: reportSheet
    }
    ForwardPicker { id: forwardPicker }
    AttachMenu {
        id: attachMenu
        screenState: state
        list: messages
        composer: composer.composerState
    }
    UserProfileSheet {
        id: profileSheet
        onSearchRequested: state.openSearch()
    }
    MediaGalleryHost {
        id: gallery
        anchors.fill: parent
        returnFocusTo: screen
    }
}
