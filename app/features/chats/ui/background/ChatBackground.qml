import QtQuick
import Veltro.Core

// Stand-in until its own view arrives.
Item {
    objectName: "chat_background"
    default property alias content: inner.data
    Item { id: inner; anchors.fill: parent }
}
