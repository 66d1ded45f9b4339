import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltro.Core
import Veltro.Chats

// The chat list screen: in the wide shell the panel header above the list, in a narrow window an
// app bar with the search; below it the connection banner and the list, or the search results
// while the search text is not blank; the floating button starts a new chat.
Rectangle {
    id: screen
    objectName: "chats_screen"
    property bool embedded: false
    property var selectedChatId: null
    color: Theme.colors.surface

    ChatsScreenState { id: screenState }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        PanelHeader {
            visible: screen.embedded
            userName: screenState.userName
            userId: screenState.currentUserId
            userAvatarKey: screenState.userAvatarKey
            Layout.fillWidth: true
        }
        RowLayout {
            objectName: "chats_app_bar"
            visible: !screen.embedded
            Layout.fillWidth: true
            Layout.preferredHeight: 56
            Layout.leftMargin: 16
            Layout.rightMargin: 8
            spacing: 4
            Loader {
                Layout.fillWidth: true
                sourceComponent: screenState.searchOpen ? searchTitle : plainTitle
            }
            IconAction {
                objectName: "chat_search_close"
                visible: screenState.searchOpen
                iconName: "close"
                tip: "Закрыть поиск"
                onClicked: screenState.collapseSearch()
            }
            IconAction {
                objectName: "chat_search_open"
                visible: !screenState.searchOpen
                iconName: "search"
                tip: "Поиск"
                onClicked: screenState.searchOpen = true
            }
            IconAction {
                objectName: "chats_settings"
                visible: !screenState.searchOpen
                iconName: "settings"
                tip: "Настройки"
                onClicked: Services.router.push("/settings")
            }
        }
        Divider { visible: screen.embedded }
        ConnectionBanner { Layout.fillWidth: true }
        Loader {
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: screenState.trimmedQuery.length > 0 ? results : list
        }
    }

    Component {
        id: plainTitle
        Text {
            text: "Чаты"
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.type.titleLarge
            color: Theme.colors.onSurface
            verticalAlignment: Text.AlignVCenter
        }
    }
    Component {
        id: searchTitle
        ChatSearchField { autofocus: true }
    }
    Component {
        id: results
        SearchResults {
            query: screenState.trimmedQuery
            currentUserId: screenState.currentUserId
        }
    }
    Component {
        id: list
        ChatList {
            embedded: screen.embedded
            selectedChatId: screen.selectedChatId
            bottomClearance: newChat.height + 2 * newChat.anchors.margins
        }
    }

    ClickArea {
        id: newChat
        objectName: "new_chat_button"
        visible: screen.embedded || screenState.trimmedQuery.length === 0
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        width: 56
        height: 56
        padding: 16
        focusRadius: 16
        ToolTip.visible: hovered
        text: "Новый чат"
        ToolTip.text: text
        ToolTip.delay: 600
        onClicked: Services.router.push("/chats/new")
        background: Rectangle {
            radius: 16
            color: Theme.colors.primaryContainer
            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                color: Theme.colors.onPrimaryContainer
                opacity: newChat.pressed ? 0.12 : newChat.hovered ? 0.08 : 0
            }
        }
        contentItem: Icon {
            name: "edit"
            color: Theme.colors.onPrimaryContainer
        }
    }
}
