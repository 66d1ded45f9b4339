import QtQuick
import Veltro.Core
import Veltro.Chats

// The day that starts below it, as a centred pill.
Item {
    id: header
    objectName: "date_header"
    property var date
    implicitHeight: pill.height + 16

    ServicePill {
        id: pill
        anchors.centerIn: parent
        text: header.date ? ChatFormat.formatDateHeader(header.date) : ""
    }
}
