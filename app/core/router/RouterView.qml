import QtQuick
import Veltro.Core

// Shows the router's current screen. A new screen is made only when the screen's identity
// changes; inside the chat shell only the inner screen changes.
// The keyboard focus lives in the shown screen; the keys it leaves unhandled and the mouse's back
// button go back: first inside the screen when it has a way back of its own (a function
// `handleBack` that answers whether it went back), else to the previous page.
Item {
    id: view
    property var router: Services.router

    BackHandler {
        id: back
        onBack: {
            const screen = top.item
            if (screen && typeof screen.handleBack === "function" && screen.handleBack()) return
            view.router.pop()
        }
    }
    Loader {
        id: top
        objectName: "router_top"
        anchors.fill: parent
        focus: true
        Keys.forwardTo: [back]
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
