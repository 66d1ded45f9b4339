import QtQuick
import Veltro.Core
import Veltro.Conversation

// The attach button's sheet. Stand-in until the attach menu arrives.
Item {
    id: menu
    property var screenState: null      // ChatScreenState
    property var list: null             // MessageList
    function open() {}
}
