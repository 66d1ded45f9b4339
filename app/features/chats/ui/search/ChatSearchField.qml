import QtQuick
import Veltro.Core

// Stand-in until its own view arrives.
Item {
    objectName: "chat_search_field_box"
    property bool autofocus: false
    implicitHeight: 40
}
