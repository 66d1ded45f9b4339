import QtQuick
import Veltro.Core
import Veltro.Conversation

// The reaction chips under a bubble. Stand-in until the reactions arrive.
Item {
    id: badges
    objectName: "reaction_badges"
    property var reactions: []          // MessageReaction records
    signal tapped(string emoji)
    implicitHeight: 0
    implicitWidth: 0
}
