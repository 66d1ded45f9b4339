import QtQuick
import Veltro

// The root screen: the routed screen, with the window's bottom message bar above it.
Rectangle {
    objectName: "app_root"
    anchors.fill: parent
    color: Theme.colors.surface

    RouterView { anchors.fill: parent }
    TransientBar {}
}
