import QtQuick
import Veltro

// Shows the router's current screen. A new screen is made only when the screen's identity
// changes; inside the chat shell only the inner screen changes.
Item {
    id: view
    property var router: Services.router

    Loader {
        id: top
        objectName: "router_top"
        anchors.fill: parent
        property string key: ""
        function sync() {
            if (key === view.router.screenKey && status !== Loader.Null) return
            key = view.router.screenKey
            setSource(view.router.screen, view.router.screenArguments)
        }
    }
    Connections {
        target: view.router
        function onChanged() { top.sync() }
    }
    Component.onCompleted: top.sync()
}
