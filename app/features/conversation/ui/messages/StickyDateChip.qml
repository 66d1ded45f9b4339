import QtQuick
import Veltro.Core
import Veltro.Chats

// The day of the topmost message on screen, shown while the list scrolls.
ServicePill {
    id: chip
    objectName: "sticky_date_chip"
    property var date
    property bool shown: false
    text: date ? ChatFormat.formatDateHeader(date) : ""
    opacity: shown ? 1 : 0
    enabled: false
    Behavior on opacity { NumberAnimation { duration: 300 } }
}
