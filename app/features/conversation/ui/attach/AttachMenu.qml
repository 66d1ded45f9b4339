import QtQuick
import Veltro.Core
import Veltro.Conversation

// The attach button's sheet: a modal sheet from the bottom of the window whose rows each close
// it with their word and then run their operation: photos and videos into the tray, a round
// video, a file, a location (a second sheet: once or live), a poll (the poll dialog, then the
// send). Whatever goes out moves the list to its newest message. Dismissing a sheet or a dialog
// does nothing.
Item {
    id: menu
    property var screenState: null      // ChatScreenState
    property var list: null             // MessageList
    property ComposerState composer: null

    width: 0
    height: 0

    readonly property var attachRows: [
        { key: "attach_photo", icon: "photo_library", title: "Фото или видео", subtitle: "можно выбрать несколько", word: "media" },
        { key: "attach_video_note", icon: "videocam", title: "Видео-сообщение", subtitle: "кружок с камеры, до 60с", word: "video_note" },
        { key: "attach_file", icon: "description", title: "Файл", subtitle: "документ, до 100 МБ", word: "file" },
        { key: "attach_location", icon: "location_on", title: "Геопозиция", word: "location" },
        { key: "attach_poll", icon: "poll", title: "Голосование", word: "poll" }
    ]
    readonly property var locationRows: [
        { key: "loc_once", icon: "my_location", title: "Отправить геопозицию", word: "once" },
        { divider: true },
        { key: "loc_live_15", icon: "share_location", title: "Транслировать 15 минут", word: "live15" },
        { icon: "share_location", title: "Транслировать 1 час", word: "live60" },
        { icon: "share_location", title: "Транслировать 8 часов", word: "live480" }
    ]
    readonly property var liveMinutes: ({ live15: 15, live60: 60, live480: 480 })

    // One choice at a time: a poll still being sent finishes before the sheet opens again. The
    // sheets and the dialog belong to the screen, so that they go when it does.
    function open() {
        if (attaching.busy)
            return null
        return openSheet("attach_sheet", attachRows, run)
    }

    function openSheet(key, rows, onWord) {
        const shown = sheetComponent.createObject(menu, { objectName: key, rows: rows })
        shown.closed.connect(() => {
            const word = shown.picked
            shown.destroy()
            onWord(word)
        })
        shown.open()
        return shown
    }

    function run(word) {
        if (word === "media")
            attaching.pickIntoDraft()
        else if (word === "video_note")
            attaching.recordVideoNote()
        else if (word === "file")
            attaching.pickAndSendFile()
        else if (word === "location")
            openSheet("location_sheet", locationRows, runLocation)
        else if (word === "poll")
            createPoll()
    }

    function runLocation(word) {
        if (word === "once")
            attaching.shareLocation()
        else if (word in liveMinutes)
            attaching.startLiveLocation(liveMinutes[word])
    }

    function createPoll() {
        const dialog = pollDialogComponent.createObject(menu)
        dialog.open()
    }

    AttachMenuState {
        id: attaching
        chatId: menu.screenState ? menu.screenState.chatId : ""
        composer: menu.composer
        onPollSent: if (menu.list) menu.list.controller.animateToBottom()
        onSentToBottom: if (menu.list) menu.list.controller.animateToBottom()
    }

    Component {
        id: pollDialogComponent
        PollCreateDialog {
            onCreated: draft => attaching.createPoll(draft)
            onClosed: destroy()
        }
    }

    Component {
        id: sheetComponent
        AttachSheet {}
    }
}
