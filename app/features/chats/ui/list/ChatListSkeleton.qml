import QtQuick
import Veltro.Core

// Stand-in until its own view arrives.
Item {
    objectName: "chats_skeleton"
    property int rowCount: 8
}
