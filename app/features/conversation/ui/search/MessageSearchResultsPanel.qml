import QtQuick
import Veltro.Core
import Veltro.Conversation

// The hits of the in-chat search under the top bar. Stand-in until the search arrives.
Item {
    id: panel
    objectName: "message_search_panel"
    property var searchBar: null        // MessageSearchBar, whose search this shows
    implicitHeight: 0
}
