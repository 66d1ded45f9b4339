import QtQuick
import Veltro.Core
import Veltro.Calls

// The root screen: the call overlay around the routed screen, with the window's bottom message
// bar above both and above open sheets and dialogs, so that what a sheet reports stays readable.
Rectangle {
    id: root
    objectName: "app_root"
    anchors.fill: parent
    color: Theme.colors.surface

    CallOverlay {
        anchors.fill: parent
        RouterView { anchors.fill: parent }
    }
    // Beside the popup layer in the window's content, above it.
    TransientBar {
        parent: root.Window.contentItem ?? root
        z: 2000000
    }
}
