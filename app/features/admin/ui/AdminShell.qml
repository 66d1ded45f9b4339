import QtQuick
import Veltro

// Stand-in until its own screen arrives.
Rectangle {
    objectName: "admin_shell"
    color: Theme.colors.surface
}
