import QtQuick
import Veltro

// Stand-in until its own screen arrives.
Rectangle {
    objectName: "new_chat_screen"
    color: Theme.colors.surface
}
