import QtQuick
import Veltro.Core

// Stand-in until its own screen arrives.
Rectangle {
    objectName: "new_chat_screen"
    color: Theme.colors.surface
}
