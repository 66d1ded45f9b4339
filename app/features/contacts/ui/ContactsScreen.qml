import QtQuick
import Veltro

// Stand-in until its own screen arrives.
Rectangle {
    objectName: "contacts_screen"
    color: Theme.colors.surface
}
