import QtQuick
import Veltro.Core

// Stand-in until its own view arrives.
Item {
    objectName: "chat_tile"
    property var chat  // a ChatRecord
    property string currentUserId
    property bool selected: false
    implicitHeight: 72
}
