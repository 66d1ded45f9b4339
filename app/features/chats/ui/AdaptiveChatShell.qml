import QtQuick
import Veltro.Core
import Veltro.Chats

// The chat shell: in a wide window the folder rail, the chat list (360 wide) and the routed page
// side by side; in a narrow one the list alone at "/chats", the routed page alone elsewhere. The
// layout follows the width at once. The routed page is made anew only when its page key
// changes, and keeps its instance when the layout switches. A page pushed to cover the one
// below it (a group's or channel's information over its conversation) is shown over that page,
// which stays alive beneath and shows again as it was when the cover goes.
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
        const inner = cover.item || page.item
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
        Divider {
            vertical: true
            height: parent.height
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
        Divider {
            vertical: true
            height: parent.height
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
        onLoaded: enter.slideIn(narrowList, true)
    }
    Item {
        id: narrowContent
        anchors.fill: parent
        visible: !shell.wide && !shell.atList
    }

    Item {
        id: pages
        parent: shell.wide ? wideContent : narrowContent
        width: parent.width
        height: parent.height

        // Before the routed page, so that its items come first among equal keys too.
        Loader {
            id: cover
            objectName: "chat_shell_cover"
            anchors.fill: parent
            z: 1
            property string key: ""
        }
        Loader {
            id: page
            objectName: "chat_shell_inner"
            anchors.fill: parent
            // Hidden under its cover once the cover has come in, so that neither the keyboard
            // nor a screen reader reaches it there.
            visible: cover.status === Loader.Null || (enter.running && enter.target === cover)
            property string key: ""
        }

        function sync() {
            const router = shell.router
            if (!router.inShell) return
            if (router.coveredKey !== "" && router.coveredKey === page.key && page.item) {
                if (cover.key === router.innerKey) return
                cover.key = router.innerKey
                cover.setSource(router.innerScreen, router.innerArguments)
                cover.forceActiveFocus()
                if (!shell.wide) enter.slideIn(cover, false)
                return
            }
            const uncovered = cover.key !== ""
            if (uncovered) {
                cover.key = ""
                cover.source = ""
            }
            if (page.key !== router.innerKey) {
                page.key = router.innerKey
                page.setSource(router.innerScreen, router.innerArguments)
                if (!shell.wide && !shell.atList) enter.slideIn(narrowContent, false)
            } else if (uncovered) {
                if (!shell.wide && !shell.atList) enter.slideIn(narrowContent, true)
                const inner = page.item
                if (inner && typeof inner.resumeFocus === "function") inner.resumeFocus()
                else page.forceActiveFocus()
            }
        }
    }

    // The narrow layout's page transition: what comes on screen slides in and fades in, from the
    // end side, or from the start side on the way back; the wide layout switches its content
    // pane without one.
    ParallelAnimation {
        id: enter
        property Item target: null
        property real distance: 0
        function slideIn(item, back) {
            complete()
            target = item
            distance = shell.width * 0.25 * (back ? -1 : 1)
            restart()
        }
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
        cover.x = 0
    }

    Connections {
        target: shell.router
        function onChanged() { pages.sync() }
    }
    Component.onCompleted: pages.sync()
}
