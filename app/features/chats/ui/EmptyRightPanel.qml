import QtQuick
import Veltro.Core

// Stand-in until its own screen arrives.
Rectangle {
    objectName: "empty_right_panel"
    color: Theme.colors.surface
}
