import QtQuick
import Veltro.Core
import Veltro.Chats

// The chat shell: in a wide window the folder rail, the chat list (360 wide) and the routed page
// side by side; in a narrow one the list alone at "/chats", the routed page alone elsewhere. The
// layout follows the width at once. The routed page is made anew only when its page key
// changes, and keeps its instance when the layout switches.
Rectangle {
    id: shell
    objectName: "chat_shell"
    color: Theme.colors.surface

    readonly property var router: Services.router
    readonly property bool wide: Responsive.isWideLayout(width)
    readonly property bool atList: router.inShell && router.path === "/chats"
    readonly property var selectedChatId: atList ? null : (router.innerArguments.chatId ?? null)

    // The routed page takes the way back first (a chat screen closes its selection, search or
    // emoji panel); away from the list with no page below, the way back leads to the list.
    function handleBack() {
        const inner = page.item
        if (!atList && inner && typeof inner.handleBack === "function" && inner.handleBack()) return true
        if (atList || router.canPop()) return false
        router.go("/chats")
        return true
    }

    Row {
        id: wideLayout
        objectName: "shell_wide"
        anchors.fill: parent
        visible: shell.wide

        FolderRail {
            width: 76
            height: parent.height
        }
        Rectangle {
            width: 1
            height: parent.height
            color: Theme.colors.outlineVariant
        }
        Loader {
            objectName: "shell_list_column"
            width: 360
            height: parent.height
            active: shell.wide
            sourceComponent: ChatsScreen {
                embedded: true
                selectedChatId: shell.selectedChatId
            }
        }
        Rectangle {
            width: 1
            height: parent.height
            color: Theme.colors.outlineVariant
        }
        Item {
            id: wideContent
            objectName: "shell_content"
            width: Math.max(0, parent.width - 76 - 360 - 2)
            height: parent.height
            clip: true
        }
    }

    Loader {
        id: narrowList
        objectName: "shell_narrow_list"
        anchors.fill: parent
        active: !shell.wide && shell.atList
        sourceComponent: ChatsScreen { embedded: false }
        onLoaded: enter.restart()
    }
    Item {
        id: narrowContent
        anchors.fill: parent
        visible: !shell.wide && !shell.atList
    }

    Loader {
        id: page
        objectName: "chat_shell_inner"
        parent: shell.wide ? wideContent : narrowContent
        width: parent.width
        height: parent.height
        property string key: ""
        function sync() {
            if (!shell.router.inShell || key === shell.router.innerKey) return
            key = shell.router.innerKey
            setSource(shell.router.innerScreen, shell.router.innerArguments)
            if (!shell.wide && !shell.atList) enter.restart()
        }
    }

    // The narrow layout's page transition: what comes on screen slides in and fades in; the wide
    // layout switches its content pane without one.
    ParallelAnimation {
        id: enter
        readonly property Item target: shell.atList ? narrowList : narrowContent
        readonly property real distance: shell.width * 0.25 * (shell.atList ? -1 : 1)
        NumberAnimation {
            target: enter.target
            property: "opacity"
            from: 0
            to: 1
            duration: 250
            easing.type: Easing.OutCubic
        }
        NumberAnimation {
            target: enter.target
            property: "x"
            from: enter.distance
            to: 0
            duration: 250
            easing.type: Easing.OutCubic
        }
    }
    onWideChanged: {
        enter.complete()
        narrowList.x = 0
        narrowContent.x = 0
    }

    Connections {
        target: shell.router
        function onChanged() { page.sync() }
    }
    Component.onCompleted: page.sync()
}
