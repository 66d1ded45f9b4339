import QtQuick
import QtQuick.Layouts
import Veltro.Core

// The dialog tab: the contacts and saved-messages tiles, the user search and what it found; a
// found user opens the dialog with them.
ColumnLayout {
    id: tab
    property var chat  // NewChatState
    property bool focusSearch: false
    spacing: 0

    ShortcutTile {
        objectName: "contacts_tile"
        Layout.fillWidth: true
        title: "Контакты"
        subtitle: "Знакомые из книжки и приложения"
        iconName: "contacts"
        enabled: !tab.chat.busy
        onClicked: Services.router.push("/contacts")
    }
    Divider {}
    ShortcutTile {
        objectName: "saved_messages_tile"
        Layout.fillWidth: true
        title: "Избранное"
        subtitle: "Заметки и пересланные сообщения"
        iconName: "bookmark"
        primaryBadge: true
        enabled: !tab.chat.busy
        onClicked: tab.chat.openSaved()
    }
    Divider {}
    UserSearchField {
        Layout.fillWidth: true
        Layout.margins: 12
        chat: tab.chat
        takesFocus: tab.focusSearch
    }
    BusyBar { Layout.fillWidth: true; running: tab.chat.busy }
    UserResults {
        Layout.fillWidth: true
        Layout.fillHeight: true
        chat: tab.chat
        selecting: false
    }
}
