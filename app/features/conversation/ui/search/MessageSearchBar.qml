import QtQuick
import Veltro.Core
import Veltro.Conversation

// The top bar while the in-chat search is open: back arrow and search field. Stand-in until
// the search arrives.
Item {
    id: bar
    objectName: "message_search_bar"
    property var screenState: null      // ChatScreenState
    property var list: null             // MessageList

    // Opening and closing, from the screen (the header's "Поиск", the profile sheet, back).
    function open() {}
    function close() {}

    implicitHeight: 56
}
