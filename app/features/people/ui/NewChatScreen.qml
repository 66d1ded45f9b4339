import QtQuick
import QtQuick.Layouts
import Veltro.Core
import Veltro.People

// Starting a conversation: a dialog with a user found by username or the saved messages, a group
// of chosen users, or a channel. The tabs share one state, so the fields, the query and the
// chosen members survive a change of tab.
Rectangle {
    id: screen
    objectName: "new_chat_screen"
    color: Theme.colors.surface
    // The search field takes the keyboard focus the first time the dialog tab shows, not when
    // the user comes back to it.
    property bool searchFocusGiven: false

    NewChatState { id: newChat; objectName: "new_chat_state" }

    TitleBar {
        id: bar
        title: "Новый чат"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
    }
    ColumnLayout {
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width, 720)
        spacing: 0

        NewChatTabs {
            Layout.fillWidth: true
            current: newChat.tab
            onSelected: index => newChat.tab = index
        }
        Loader {
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: newChat.tab === 0 ? dialogTab : newChat.tab === 1 ? groupTab : channelTab
            onLoaded: if (newChat.tab === 0) screen.searchFocusGiven = true
        }
    }
    Component {
        id: dialogTab
        DialogTab {
            chat: newChat
            focusSearch: !screen.searchFocusGiven
        }
    }
    Component { id: groupTab; GroupTab { chat: newChat } }
    Component { id: channelTab; ChannelForm { chat: newChat } }
}
