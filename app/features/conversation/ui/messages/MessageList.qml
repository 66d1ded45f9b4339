import QtQuick
import Veltro.Core
import Veltro.Chats
import Veltro.Conversation

// The message area of a chat screen: the window of stored messages, newest at the bottom, with
// date headers, the unread divider and system lines, paging towards older history, the first
// positioning, jumps with a short highlight, read marking, the scroll-to-bottom button and the
// sticky date.
Item {
    id: area
    objectName: "message_list"

    property string chatId
    property string currentUserId
    property var chat: null             // ChatRecord, or null while not loaded
    property bool selectionMode: false
    property var selectedSeqs: []       // seqs of the selected messages
    property var blockedUserIds: []     // their messages are hidden
    property bool desktop: true
    readonly property alias controller: controller
    readonly property alias items: items

    signal menuRequested(var message, point position)
    signal reactRequested(var message, string emoji)
    signal replyRequested(var message)
    signal quickReactRequested(var message)
    signal toggleSelectRequested(var message)
    signal profileRequested(string userId)
    // A tap on a photo, a video or an album tile: the gallery's items (mediaGalleryItem values)
    // and the one to start at.
    signal galleryRequested(var items, int index)
    // A tap on the list outside any bubble.
    signal dismissInputRequested()

    // Moves to the message with that seq when it is in the window and flashes it.
    function scrollToSeq(seq) { controller.scrollToSeq(seq) }
    // The MessageRecord with that seq in the window, or null.
    function findBySeq(seq) { return items.findBySeq(seq) }
    // Reads the window again (after a block, say).
    function reload() { items.reload() }

    MessageItemsModel {
        id: items
        chatId: area.chatId
        currentUserId: area.currentUserId
        chat: area.chat
        blockedUserIds: area.blockedUserIds
    }
    MessageListController {
        id: controller
        model: items
        view: list
    }

    TapHandler {
        onTapped: area.dismissInputRequested()
    }

    ListView {
        id: list
        objectName: "message_list_view"
        anchors.fill: parent
        visible: items.messageCount > 0
        verticalLayoutDirection: ListView.BottomToTop
        boundsBehavior: Flickable.StopAtBounds
        // Rows scrolled past the top would otherwise draw over the header and the banners.
        clip: true
        model: items
        reuseItems: true
        // No rows are kept beyond the view: a row scrolled out is taken at once by the one
        // scrolled in. With a buffer, the first screens scrolled make every buffered row anew
        // before any row is free to be taken.
        cacheBuffer: 0
        onContentYChanged: {
            controller.onScroll()
            wholeList.repaint()
        }

        delegate: Column {
            id: row
            required property int index
            required property var key
            required property var seq
            required property var record
            required property var album
            required property bool isSystem
            required property string systemText
            required property var dateHeader
            required property bool unreadDivider
            required property bool isMine
            required property bool isRead
            required property bool showAvatarColumn
            required property bool showAvatar
            required property bool isLastInRun
            required property var senderName
            required property var replyTo
            // The model row, for the controller's geometry.
            readonly property int itemRow: index

            width: ListView.view.width

            Loader {
                width: parent.width
                active: row.dateHeader !== null && row.dateHeader !== undefined
                visible: active
                sourceComponent: DateHeader { date: row.dateHeader }
            }
            Loader {
                width: parent.width
                active: row.unreadDivider
                visible: active
                sourceComponent: UnreadDivider {}
            }
            Loader {
                width: parent.width
                active: row.isSystem
                visible: active
                sourceComponent: SystemLine { text: row.systemText }
            }
            // Nearly every row is a message: its bubble is part of the row, not loaded into it.
            MessageBubble {
                width: parent.width
                visible: !row.isSystem
                message: row.record
                isMine: row.isMine
                currentUserId: area.currentUserId
                chat: area.chat
                isRead: row.isRead
                desktop: area.desktop
                selectionMode: area.selectionMode
                isSelected: area.selectedSeqs.indexOf(row.seq) >= 0
                showAvatarColumn: row.showAvatarColumn
                showAvatar: row.showAvatar
                isLastInRun: row.isLastInRun
                senderName: row.senderName
                replyTo: row.replyTo
                highlightSeq: controller.highlightSeq > 0 ? controller.highlightSeq : null
                album: row.album
                onMenuRequested: (message, position) => area.menuRequested(message, position)
                onReactRequested: (message, emoji) => area.reactRequested(message, emoji)
                onReplyRequested: message => area.replyRequested(message)
                onQuickReactRequested: message => area.quickReactRequested(message)
                onScrollToSeqRequested: seq => controller.scrollToSeq(seq)
                onToggleSelectRequested: message => area.toggleSelectRequested(message)
                onProfileRequested: userId => area.profileRequested(userId)
                onGalleryRequested: (items, index) => area.galleryRequested(items, index)
            }
        }
    }

    // Every scroll redraws the list as one rectangle, not the ragged union of its bubbles.
    RepaintArea {
        id: wholeList
        anchors.fill: list
        visible: list.visible
    }

    ServicePill {
        objectName: "empty_messages"
        anchors.centerIn: parent
        visible: !items.loading && items.error === "" && items.messageCount === 0
        text: "Нет сообщений. Напишите первым!"
    }
    Spinner {
        objectName: "messages_loading"
        anchors.centerIn: parent
        visible: items.loading && items.messageCount === 0
        color: Theme.colors.primary
    }
    Text {
        objectName: "messages_error"
        anchors.centerIn: parent
        visible: items.error !== "" && items.messageCount === 0
        text: "Ошибка загрузки сообщений"
        textFormat: Text.PlainText
        font.family: Theme.fontFamily
        font.pixelSize: Theme.type.bodyMedium
        color: Theme.colors.onSurfaceVariant
    }

    ScrollToBottomFab {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 12
        shown: controller.showFab && items.messageCount > 0
        unreadCount: area.chat ? area.chat.unreadCount : 0
        onTapped: controller.animateToBottom()
    }
    StickyDateChip {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: 8
        visible: !isNaN(date) && items.messageCount > 0
        date: controller.stickyDate
        shown: controller.stickyVisible
    }
}
