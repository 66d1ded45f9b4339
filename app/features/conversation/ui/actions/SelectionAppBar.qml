import QtQuick
import Veltro.Core
import Veltro.Conversation

// The top bar while messages are selected. Stand-in until the selection arrives.
Item {
    id: bar
    objectName: "selection_app_bar"
    property var actions: null          // MessageActions
    implicitHeight: 56
}
