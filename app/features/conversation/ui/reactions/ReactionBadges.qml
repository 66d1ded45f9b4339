import QtQuick
import Veltro.Core
import Veltro.Conversation

// The reaction chips under a bubble: one pill per emoji with its count, the user's own marked in
// the primary colour. A chip grows in when its emoji first appears; chips already shown do not
// play it again when the reactions change.
Item {
    id: badges
    objectName: "reaction_badges"
    property var reactions: []          // MessageReaction records: {emoji, count, mine}
    signal tapped(string emoji)

    // One line's width: the holder may give less, and the chips then wrap.
    implicitWidth: {
        let width = 0
        for (let i = 0; i < chips.count; ++i) {
            const chip = chips.itemAt(i)
            if (chip) width += chip.implicitWidth + (i > 0 ? flow.spacing : 0)
        }
        return width
    }
    implicitHeight: flow.implicitHeight

    // The emoji shown so far, remembered once the chips of a change are made.
    property var known: ({})
    function remember() {
        const next = {}
        for (const reaction of reactions) next[reaction.emoji] = true
        known = next
    }
    onReactionsChanged: Qt.callLater(remember)
    Component.onCompleted: Qt.callLater(remember)

    Flow {
        id: flow
        width: badges.width
        spacing: 4
        Repeater {
            id: chips
            model: badges.reactions
            delegate: Rectangle {
                id: chip
                required property var modelData
                readonly property bool mine: !!modelData.mine
                objectName: "reaction_badge_" + modelData.emoji
                implicitWidth: content.implicitWidth + 16
                implicitHeight: content.implicitHeight + 6
                radius: height / 2
                color: mine ? Qt.rgba(Theme.colors.primary.r, Theme.colors.primary.g, Theme.colors.primary.b, 0.15)
                            : Qt.rgba(Theme.colors.surfaceContainerHighest.r, Theme.colors.surfaceContainerHighest.g,
                                      Theme.colors.surfaceContainerHighest.b, 0.60)
                border.width: mine ? 1 : 0
                border.color: Theme.colors.primary

                Row {
                    id: content
                    anchors.centerIn: parent
                    spacing: 4
                    ReactionEmoji {
                        anchors.verticalCenter: parent.verticalCenter
                        text: chip.modelData.emoji
                        size: 14
                    }
                    Text {
                        objectName: "reaction_count"
                        anchors.verticalCenter: parent.verticalCenter
                        text: chip.modelData.count
                        textFormat: Text.PlainText
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.type.bodySmall
                        font.weight: chip.mine ? Font.DemiBold : Font.Medium
                        color: chip.mine ? Theme.colors.primary : Theme.colors.onSurfaceVariant
                    }
                }
                ClickArea {
                    anchors.fill: parent
                    text: chip.modelData.emoji + " " + chip.modelData.count
                    contentItem: Item {}  // the row under it shows the emoji and the count
                    focusRadius: chip.radius
                    background: null
                    onClicked: badges.tapped(chip.modelData.emoji)
                }

                NumberAnimation on scale {
                    id: grow
                    running: false
                    from: 0.7
                    to: 1
                    duration: 120
                    easing.type: Easing.OutBack
                }
                Component.onCompleted: if (!badges.known[modelData.emoji]) grow.start()
            }
        }
    }
}
