import QtQuick
import Veltro.Core
import Veltro.Conversation

// The body of a poll message. Stand-in until the poll bubble arrives.
Item {
    id: content
    objectName: "poll_bubble_content"
    property var message                // MessageRecord of kind poll
    property color textColor
    implicitWidth: 260
    implicitHeight: 40
}
