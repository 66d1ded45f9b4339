import QtQuick
import Veltro.Core

// Stand-in for the chat shell until the chat list arrives: shows the inner screen of the current
// shell route; a new inner screen is made only when its page key changes.
Rectangle {
    id: shell
    objectName: "chat_shell"
    color: Theme.colors.surface

    Loader {
        id: inner
        objectName: "chat_shell_inner"
        anchors.fill: parent
        property string key: ""
        function sync() {
            const router = Services.router
            if (!router.inShell || key === router.innerKey) return
            key = router.innerKey
            setSource(router.innerScreen, router.innerArguments)
        }
    }
    Connections {
        target: Services.router
        function onChanged() { inner.sync() }
    }
    Component.onCompleted: inner.sync()
}
