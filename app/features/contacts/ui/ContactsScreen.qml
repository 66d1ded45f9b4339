import QtQuick
import Veltro.Core

// Stand-in until its own screen arrives.
Rectangle {
    objectName: "contacts_screen"
    color: Theme.colors.surface
}
