import QtQuick
import Veltro.Core

// Stand-in until its own view arrives.
Item {
    objectName: "chats_screen"
    property bool embedded: false
    property var selectedChatId: null
}
