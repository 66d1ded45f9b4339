import QtQuick
import QtQuick.Controls.Basic
import Veltro.Core
import Veltro.Media
import Veltro.Chats
import Veltro.Conversation

// One message, or one album of photo and video messages, as a bubble: own messages on the
// right, others' on the left; the sender's name and avatar in groups; the forwarded header, the
// reply quote, the body by kind, the edited mark, time and status; the flash of a message jumped
// to; the selection mark; and the desktop's pointer actions (the "more" button on hover, the menu
// on a right click, a quick reaction on a double click). Every value is worked out once in
// `MessageBubbleState`; rarely shown parts are made only when shown, as the list scrolls
// thousands of bubbles. Photos, videos, files, voice, polls, calls and locations show their kind
// in a neutral box until their own views arrive.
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

    MessageBubbleState {
        id: st
        message: bubble.message
        chat: bubble.chat
        currentUserId: bubble.currentUserId
        isRead: bubble.isRead
        replyTo: bubble.replyTo
        album: bubble.album ?? []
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
    readonly property bool hasHeader: shownSenderName.length > 0 || st.hasForward || st.hasReply
    readonly property color bubbleColor: isMine ? Theme.chat.outgoingBubble : Theme.chat.incomingBubble
    readonly property color textColor: isMine ? Theme.chat.outgoingText : Theme.chat.incomingText
    readonly property bool hovered: rowHover.hovered || boxHover.hovered
                                    || (more.item !== null && more.item.hovered)

    implicitWidth: parent ? parent.width : 360
    readonly property var reactions: message && !st.deleted ? message.reactions : []
    implicitHeight: box.height + 1 + (badges.active ? 4 + badges.height : 0) + (isLastInRun ? 6 : 2)

    HoverHandler {
        id: rowHover
        // In groups someone else's avatar slot and bubble form one row across the list.
        enabled: bubble.desktop && bubble.avatarColumn
        onHoveredChanged: if (hovered) more.made = true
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
        y: box.y + box.height - 32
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

    Rectangle {
        // One soft shadow, drawn as a darker copy one pixel below.
        x: box.x
        y: box.y + 1
        width: box.width
        height: box.height
        radius: 18
        color: Theme.dark ? "#33000000" : "#1F000000"
    }

    Rectangle {
        id: box
        objectName: "bubble_box"
        x: bubble.isMine ? bubble.width - 12 - width : 12 + bubble.markWidth + bubble.slotWidth
        y: 1
        width: st.mediaStyle ? bubble.mediaWidth
                                 : Math.min(bubble.maxWidth, textColumn.contentWidth + 24)
        height: st.mediaStyle ? (media.item ? media.item.height : 0) : textColumn.height + 16
        radius: 18
        color: bubble.bubbleColor

        // The tail corner of a run's last bubble is the sharper one.
        Rectangle {
            visible: bubble.isLastInRun
            x: bubble.isMine ? parent.width - width : 0
            anchors.bottom: parent.bottom
            width: 18
            height: 18
            radius: 6
            color: bubble.bubbleColor
        }

        HoverHandler {
            id: boxHover
            enabled: bubble.desktop && !bubble.avatarColumn
            onHoveredChanged: if (hovered) more.made = true
        }

        MouseArea {
            objectName: "bubble_input"
            anchors.fill: parent
            enabled: st.hasMenu && !bubble.selectionMode
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            onPressed: (mouse) => {
                if (mouse.button === Qt.RightButton) {
                    const at = mapToItem(null, mouse.x, mouse.y)
                    bubble.menuRequested(bubble.message, Qt.point(at.x, at.y))
                }
            }
            onDoubleClicked: (mouse) => {
                if (mouse.button === Qt.LeftButton && st.quickReacts)
                    bubble.quickReactRequested(bubble.message)
            }
        }

        Column {
            id: textColumn
            visible: !st.mediaStyle
            x: 12
            y: 8
            width: box.width - 24
            readonly property real inner: bubble.maxWidth - 24
            readonly property real contentWidth: Math.max(header.item ? header.item.implicitWidth : 0,
                                                          body.visible ? body.width : 0,
                                                          otherBody.item ? otherBody.item.implicitWidth : 0,
                                                          preview.item ? preview.item.width : 0,
                                                          meta.width)

            Loader {
                id: header
                active: !st.mediaStyle && bubble.hasHeader
                visible: active
                sourceComponent: BubbleHeader {
                    values: st
                    message: bubble.message
                    senderName: bubble.shownSenderName
                    textColor: bubble.textColor
                    maxWidth: textColumn.inner
                    onProfileRequested: (userId) => bubble.profileRequested(userId)
                    onScrollToSeqRequested: (seq) => bubble.scrollToSeqRequested(seq)
                }
            }
            MessageText {
                id: body
                visible: st.isText
                width: Math.min(implicitWidth, textColumn.inner)
                message: visible ? st.bodyText : ""
                color: bubble.textColor
            }
            Loader {
                id: otherBody
                active: !st.isText && !st.mediaStyle
                visible: active
                sourceComponent: st.deleted ? deletedText : st.kind === "poll" ? pollBody : placeholder
            }
            Loader {
                id: preview
                active: st.hasPreview
                visible: active
                sourceComponent: LinkPreviewCard {
                    preview: st.preview
                    color: bubble.textColor
                    maxWidth: Math.min(320, textColumn.inner)
                }
            }
            MetaRow {
                id: meta
                x: textColumn.width - width
                topPadding: 2
                values: st
                textColor: bubble.textColor
            }
        }

        Loader {
            id: media
            active: st.mediaStyle
            width: box.width
            sourceComponent: MediaPlaceholder {
                values: st
                message: bubble.message
                senderName: bubble.shownSenderName
                hasHeader: bubble.hasHeader
                textColor: bubble.textColor
                onProfileRequested: (userId) => bubble.profileRequested(userId)
                onScrollToSeqRequested: (seq) => bubble.scrollToSeqRequested(seq)
            }
        }
    }

    Component {
        id: deletedText
        Text {
            objectName: "deleted_text"
            text: "Сообщение удалено"
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: 15
            font.italic: true
            color: Qt.rgba(bubble.textColor.r, bubble.textColor.g, bubble.textColor.b, 0.70)
        }
    }
    Component {
        id: pollBody
        PollBubbleContent {
            message: bubble.message
            textColor: bubble.textColor
        }
    }
    Component {
        id: placeholder
        KindPlaceholder {
            icon: st.placeholderIcon
            word: st.placeholder
            color: bubble.textColor
            maxWidth: textColumn.inner
        }
    }

    // The reactions' chips, 4 pixels under the bubble, on its side.
    Loader {
        id: badges
        active: bubble.reactions.length > 0
        x: bubble.isMine ? box.x + box.width - width : box.x
        y: box.y + box.height + 4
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

    // The "more" button: made on the first hover, shown while the pointer is over the bubble
    // or the button.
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
            Behavior on opacity { NumberAnimation { duration: 120 } }
            ToolTip.visible: hovered
            ToolTip.text: "Ещё"
            background: Rectangle {
                radius: 14
                color: Theme.colors.surface
                border.width: 1
                border.color: Qt.rgba(Theme.colors.onSurface.r, Theme.colors.onSurface.g, Theme.colors.onSurface.b, 0.12)
            }
            contentItem: Item { Icon { anchors.centerIn: parent; name: "more_vert"; size: 18 } }
            onClicked: {
                const at = mapToItem(null, 0, height)
                bubble.menuRequested(bubble.message, Qt.point(at.x, at.y))
            }
        }
    }
}
