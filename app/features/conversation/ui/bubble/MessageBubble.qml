import QtQuick
import QtQuick.Controls.Basic
import Veltro.Core
import Veltro.Media
import Veltro.Chats
import Veltro.Calls
import Veltro.Conversation

// One message, or one album of photo and video messages, as a bubble: own messages on the
// right, others' on the left; the sender's name and avatar in groups; the forwarded header, the
// reply quote, the body by kind, the edited mark, time and status; the flash of a message jumped
// to; the selection mark; and the desktop's pointer actions (the "more" button on hover, the menu
// on a right click, a quick reaction on a double click). Every value is worked out once in
// `MessageBubbleState` and the box with all it shows is drawn by `BubbleFace` as one picture;
// rarely shown parts are made only when shown, as the list scrolls thousands of bubbles. A
// photo's, video's or album's picture lies under the face, in the box it leaves open; a file's
// row, a voice message's player and a round video stand in the face's slot like a poll's body.
Item {
    id: bubble
    objectName: "message_bubble"

    // A MessageRecord: the message, the album's first one for an album.
    property var message
    property bool isMine: false
    property string currentUserId
    property var chat: null            // ChatRecord, or null while not loaded
    property bool isRead: false        // the peer has read it (dialogs only)
    property bool desktop: true
    property bool selectionMode: false
    property bool isSelected: false
    property bool showAvatarColumn: false
    property bool showAvatar: false
    property bool isLastInRun: true
    property var senderName: null      // text or null
    property var replyTo: null         // MessageRecord of the quoted message in the window, or null
    property var highlightSeq: null    // seq being flashed, or null
    property var album: []             // MessageRecords of the album, empty when not one

    signal menuRequested(var message, point position)
    signal reactRequested(var message, string emoji)
    signal replyRequested(var message)
    signal quickReactRequested(var message)
    signal scrollToSeqRequested(var seq)
    signal toggleSelectRequested(var message)
    signal profileRequested(string userId)
    // A tap on the picture of a photo or video, or on an album tile: `items` is a list of
    // mediaGalleryItem values, `index` the one to open.
    signal galleryRequested(var items, int index)

    MessageBubbleState {
        id: st
        message: bubble.message
        chat: bubble.chat
        currentUserId: bubble.currentUserId
        isRead: bubble.isRead
        replyTo: bubble.replyTo
        album: bubble.album
    }

    readonly property bool wide: Responsive.isWideLayout(Window.width)
    readonly property bool highlighted: highlightSeq !== null && highlightSeq !== undefined
                                        && !!message && Number(highlightSeq) === message.seq
    readonly property bool marked: selectionMode && st.selectable
    readonly property real markWidth: marked ? 40 : 0
    readonly property bool avatarColumn: showAvatarColumn && !isMine && st.inGroup
    readonly property real slotWidth: avatarColumn ? 36 : 0
    readonly property real available: Math.max(0, width - markWidth)
    readonly property real maxWidth: Math.min((wide ? 0.72 : 0.86) * available, 560)
    readonly property real mediaWidth: wide ? Math.min(0.45 * available, 430)
                                            : Math.min(0.7 * available, 320)
    readonly property string shownSenderName: !isMine && st.inGroup && senderName ? senderName : ""
    readonly property color textColor: isMine ? Theme.chat.outgoingText : Theme.chat.incomingText
    readonly property bool hovered: rowHover.hovered || box.hovered
                                    || (more.item !== null && more.item.hovered)

    implicitWidth: parent ? parent.width : 360
    Accessible.role: Accessible.ListItem
    Accessible.name: st.spokenText
    readonly property var reactions: message && !st.deleted ? message.reactions : []
    // Both media views are made once the row first shows a picture, and kept (see the media).
    property bool mediaMade: false
    readonly property bool showsMedia: st.mediaStyle
    onShowsMediaChanged: if (showsMedia) mediaMade = true
    Component.onCompleted: if (showsMedia) mediaMade = true
    implicitHeight: box.boxHeight + 1 + (badges.active ? 4 + badges.height : 0) + (isLastInRun ? 6 : 2)

    HoverHandler {
        id: rowHover
        // In groups someone else's avatar slot and bubble form one row across the list.
        enabled: bubble.desktop && bubble.avatarColumn
    }

    Rectangle {
        id: highlight
        objectName: "bubble_highlight"
        x: bubble.markWidth
        width: bubble.width - x
        height: bubble.height
        radius: 12
        color: Qt.rgba(Theme.colors.primary.r, Theme.colors.primary.g, Theme.colors.primary.b, 0.18)
        opacity: bubble.highlighted ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 300 } }
    }

    Loader {
        id: avatar
        active: bubble.avatarColumn && bubble.showAvatar
        x: 12 + bubble.markWidth
        y: box.y + box.boxHeight - 32
        sourceComponent: UserAvatar {
            objectName: "bubble_avatar"
            radiusPx: 16
            name: st.senderMemberName
            seed: bubble.message.senderId
            avatarKey: st.senderAvatarKey
            TapHandler { onTapped: bubble.profileRequested(bubble.message.senderId) }
            HoverHandler { cursorShape: Qt.PointingHandCursor }
        }
    }

    // The box and all it shows, drawn as one picture; the poll's body and the link preview are
    // items of their own in the room it leaves for them.
    BubbleFace {
        id: box
        objectName: "bubble_box"
        x: bubble.isMine ? bubble.width - 12 - width : 12 + bubble.markWidth + bubble.slotWidth
        y: 1
        width: implicitWidth
        height: implicitHeight
        bubbleState: st
        colors: Theme.colors
        chatTheme: Theme.chat
        isMine: bubble.isMine
        isLastInRun: bubble.isLastInRun
        senderName: bubble.shownSenderName
        maxWidth: bubble.maxWidth
        mediaWidth: bubble.mediaWidth
        slotSize: extras.item ? Qt.size(extras.item.implicitWidth, extras.item.implicitHeight) : Qt.size(0, 0)
        menuEnabled: st.hasMenu && !bubble.selectionMode
        onMenuRequested: position => bubble.menuRequested(bubble.message, Qt.point(position.x, position.y))
        onQuickReactRequested: bubble.quickReactRequested(bubble.message)
        onProfileRequested: bubble.profileRequested(bubble.message.senderId)
        onReplyTapped: bubble.scrollToSeqRequested(st.replySeq)

        // The picture of a photo, a video or an album, under the face (z below 0), which leaves
        // its box open and rounds its corners. A row that shows either makes both views, and
        // keeps them, hidden while it shows something else: a reused row, which in a chat of
        // pictures shows singles and albums in turn, then never makes one while scrolling. A
        // hidden view keeps what it showed last: emptying its pictures costs as much as filling
        // them, and the row's next picture message fills it anew anyway.
        Item {
            z: -1
            x: box.mediaRect.x
            y: box.mediaRect.y
            width: box.mediaRect.width
            height: box.mediaRect.height
            Loader {
                id: singleMedia
                readonly property bool needed: st.mediaStyle && !(bubble.album && bubble.album.length >= 2)
                anchors.fill: parent
                active: bubble.mediaMade
                visible: needed
                sourceComponent: MediaBubbleContent {
                    Binding on message {
                        when: singleMedia.needed
                        value: bubble.message
                        restoreMode: Binding.RestoreNone
                    }
                    onGalleryRequested: (items, index) => bubble.galleryRequested(items, index)
                }
            }
            Loader {
                id: albumMedia
                readonly property bool needed: st.mediaStyle && !singleMedia.needed
                anchors.fill: parent
                active: bubble.mediaMade
                visible: needed
                sourceComponent: AlbumBubbleContent {
                    Binding on messages {
                        when: albumMedia.needed
                        value: bubble.album
                        restoreMode: Binding.RestoreNone
                    }
                    gapColor: bubble.isMine ? Theme.chat.outgoingBubble : Theme.chat.incomingBubble
                    onGalleryRequested: (items, index) => bubble.galleryRequested(items, index)
                }
            }
        }

        Loader {
            id: extras
            readonly property bool poll: st.kind === "poll" && !st.mediaStyle
            readonly property bool file: st.kind === "file"
            readonly property bool location: st.kind === "location"
            readonly property bool call: st.kind === "call"
            readonly property bool voice: st.kind === "voice"
            readonly property bool videoNote: st.kind === "videoNote"
            active: poll || location || call || file || voice || videoNote || st.hasPreview
            x: box.slotRect.x
            y: box.slotRect.y
            sourceComponent: Column {
                Loader {
                    active: extras.poll
                    sourceComponent: PollBubbleContent {
                        message: bubble.message
                        textColor: bubble.textColor
                    }
                }
                Loader {
                    active: extras.file
                    sourceComponent: FileBubbleContent {
                        message: bubble.message
                        textColor: bubble.textColor
                        maxWidth: box.innerWidth
                    }
                }
                Loader {
                    active: extras.location
                    sourceComponent: LocationBubbleContent {
                        message: bubble.message
                        isMine: bubble.isMine
                        bubbleColor: bubble.isMine ? Theme.chat.outgoingBubble : Theme.chat.incomingBubble
                    }
                }
                Loader {
                    active: extras.call
                    sourceComponent: CallBubbleContent {
                        readonly property var record: bubble.message.call || ({})
                        video: record.video === true
                        status: record.status ?? "ended"
                        durationMs: record.durationMs ?? 0
                        own: bubble.isMine
                        textColor: bubble.textColor
                    }
                }
                Loader {
                    active: extras.voice
                    sourceComponent: VoiceBubbleContent {
                        message: bubble.message
                        textColor: bubble.textColor
                    }
                }
                Loader {
                    active: extras.videoNote
                    sourceComponent: VideoNoteBubbleContent { message: bubble.message }
                }
                Loader {
                    active: st.hasPreview
                    sourceComponent: LinkPreviewCard {
                        preview: st.preview
                        color: bubble.textColor
                        maxWidth: Math.min(320, box.innerWidth)
                    }
                }
            }
        }
    }

    // The reactions' chips, 4 pixels under the bubble, on its side.
    Loader {
        id: badges
        active: bubble.reactions.length > 0
        x: bubble.isMine ? box.x + box.width - width : box.x
        y: box.y + box.boxHeight + 4
        width: item ? Math.min(item.implicitWidth, bubble.maxWidth) : 0
        height: item ? item.implicitHeight : 0
        sourceComponent: ReactionBadges {
            reactions: bubble.reactions
            onTapped: emoji => bubble.reactRequested(bubble.message, emoji)
        }
    }

    // Selection mode: the mark on the left, the tint of a chosen message, and a tap anywhere
    // toggles it. Deleted and unconfirmed messages take no part.
    Loader {
        active: bubble.marked
        anchors.fill: parent
        sourceComponent: MouseArea {
            objectName: "bubble_select"
            onClicked: bubble.toggleSelectRequested(bubble.message)
            Rectangle {
                anchors.fill: parent
                visible: bubble.isSelected
                color: Qt.rgba(Theme.colors.primary.r, Theme.colors.primary.g, Theme.colors.primary.b, 0.12)
            }
            Icon {
                objectName: bubble.isSelected ? "selection_checked" : "selection_unchecked"
                x: 8
                anchors.verticalCenter: parent.verticalCenter
                name: bubble.isSelected ? "check_circle" : "radio_button_unchecked"
                size: 24
                color: bubble.isSelected ? Theme.colors.primary : Theme.colors.onSurfaceVariant
            }
        }
    }

    // The "more" button: made at the first hover and kept, also when the list reuses the row for
    // another message; shown while the pointer is over the bubble or the button. It is made
    // right after the hover's change has been handed round, not inside it: a button made there
    // missed the hover's end and stayed shown.
    onHoveredChanged: if (hovered && desktop && !more.made) Qt.callLater(() => more.made = true)
    Loader {
        id: more
        property bool made: false
        active: made && bubble.desktop && st.hasMoreButton
        x: bubble.isMine ? box.x - 30
           : bubble.avatarColumn ? bubble.width - 12 - 28 : box.x + box.width + 2
        y: box.y
        sourceComponent: ClickArea {
            objectName: "bubble_more"
            width: 28
            height: 28
            focusRadius: 14
            opacity: bubble.hovered ? 1 : 0
            visible: opacity > 0
            // It fades in; leaving hides it at once.
            Behavior on opacity { enabled: bubble.hovered; NumberAnimation { duration: 120 } }
            ToolTip.visible: hovered
            text: "Ещё"
            ToolTip.text: text
            // Raised a little over the conversation: a soft shadow one pixel below the circle.
            background: Item {
                Repeater {
                    model: [{ grow: 1, alpha: 0.10 }, { grow: 0, alpha: 0.16 }]
                    Rectangle {
                        required property var modelData
                        x: -modelData.grow
                        y: 1 - modelData.grow
                        width: parent.width + 2 * modelData.grow
                        height: width
                        radius: width / 2
                        color: Qt.rgba(0, 0, 0, Theme.dark ? 2 * modelData.alpha : modelData.alpha)
                    }
                }
                Rectangle {
                    anchors.fill: parent
                    radius: width / 2
                    color: Theme.colors.surface
                }
            }
            contentItem: Item { Icon { anchors.centerIn: parent; name: "more_vert"; size: 18 } }
            onClicked: {
                const at = mapToItem(null, 0, height)
                bubble.menuRequested(bubble.message, Qt.point(at.x, at.y))
            }
        }
    }
}
