import QtQuick
import Veltro

// Stand-in until its own screen arrives.
Rectangle {
    objectName: "blocked_users_screen"
    color: Theme.colors.surface
}
