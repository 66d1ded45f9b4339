import QtQuick
import Veltro.Core

// Stand-in until its own screen arrives.
Rectangle {
    objectName: "admin_shell"
    color: Theme.colors.surface
}
