import QtQuick
import Veltro.Core
import Veltro.Conversation

// What a channel's reader sees in place of the composer: subscribe, or subscribed with
// unsubscribe. Stand-in until the footer arrives.
Item {
    id: footer
    objectName: "channel_footer"
    property var screenState: null      // ChatScreenState

    implicitHeight: 56
    Rectangle {
        anchors.fill: parent
        color: Theme.colors.surface
    }
}
