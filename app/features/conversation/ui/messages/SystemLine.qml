import QtQuick
import Veltro.Core

// A system event of the chat as a centred pill; nothing when it has no text.
Item {
    id: line
    property string text
    implicitHeight: text.length > 0 ? pill.height + 8 : 0

    ServicePill {
        id: pill
        objectName: "system_message"
        visible: line.text.length > 0
        anchors.centerIn: parent
        text: line.text
    }
}
