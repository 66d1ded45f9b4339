import QtQuick
import Veltro.Core
import Veltro.Calls

// The root screen: the call overlay around the routed screen, with the window's bottom message
// bar above both.
Rectangle {
    objectName: "app_root"
    anchors.fill: parent
    color: Theme.colors.surface

    CallOverlay {
        anchors.fill: parent
        RouterView { anchors.fill: parent }
    }
    TransientBar {}
}
