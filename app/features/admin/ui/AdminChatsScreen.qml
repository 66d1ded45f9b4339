import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltro.Core
import Veltro.Admin

// The chats: the search, the table, a chat's members and its deletion (asked first).
Item {
    id: root
    objectName: "admin_chats"

    AdminChatsState { id: chats }

    AdminSearchField {
        id: search
        objectName: "admin_chats_search"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 16
        placeholderText: "Поиск по названию или @username"
        onEdited: text => chats.search(text)
    }

    Item {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: search.bottom
        anchors.topMargin: 12
        anchors.bottom: parent.bottom

        Spinner {
            objectName: "admin_loading"
            anchors.centerIn: parent
            visible: chats.status === "loading"
            size: 32
            stroke: 3
            color: Theme.colors.primary
        }
        AdminErrorView {
            anchors.centerIn: parent
            visible: chats.status === "failed"
            message: chats.errorText
            onRetry: chats.retry()
        }
        Text {
            objectName: "admin_chats_empty"
            anchors.centerIn: parent
            visible: chats.status === "empty"
            text: "Чатов не найдено"
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.type.bodyLarge
            color: Theme.colors.onSurfaceVariant
        }
        AdminTable {
            id: table
            objectName: "admin_chats_table"
            anchors.fill: parent
            visible: chats.status === "content"
            minimumWidth: root.Window.window ? root.Window.window.width - 88 : 720
            columns: [{title: "Тип", width: 100}, {title: "Название", width: 260},
                      {title: "Участников", width: 110, numeric: true},
                      {title: "Сообщений", width: 110, numeric: true}, {title: "", width: 104}]
            model: chats.chats
            row: ClickArea {
                id: row
                required property var modelData
                objectName: "admin_chat_" + modelData.id
                text: modelData.name
                width: table.rowWidth
                height: 52
                padding: 0
                onClicked: members.show(modelData)
                background: Rectangle { color: row.hovered ? Theme.chat.hoverTint : "transparent" }
                contentItem: Item {
                    AdminCell { grid: table; column: 0; text: row.modelData.typeText; color: Theme.colors.onSurfaceVariant }
                    AdminCell {
                        objectName: "admin_chat_name_" + row.modelData.id
                        grid: table
                        column: 1
                        text: row.modelData.name
                        font.weight: Font.Medium
                    }
                    AdminCell { grid: table; column: 2; text: row.modelData.membersCount }
                    AdminCell { grid: table; column: 3; text: row.modelData.messagesCount }
                    Row {
                        x: table.columnX(4) + 8
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 4
                        ClickArea {
                            objectName: "admin_chat_members_" + row.modelData.id
                            width: 40
                            height: 40
                            focusRadius: 20
                            ToolTip.visible: hovered
                            ToolTip.delay: 600
                            text: "Участники"
                            ToolTip.text: text
                            onClicked: members.show(row.modelData)
                            contentItem: Icon { name: "people" }
                        }
                        ClickArea {
                            objectName: "admin_chat_delete_" + row.modelData.id
                            width: 40
                            height: 40
                            focusRadius: 20
                            ToolTip.visible: hovered
                            ToolTip.delay: 600
                            text: "Удалить чат"
                            ToolTip.text: text
                            onClicked: deletion.ask(row.modelData)
                            contentItem: Icon { name: "delete"; color: Theme.colors.error }
                        }
                    }
                    Divider {
                        anchors.bottom: parent.bottom
                        width: parent.width
                    }
                }
            }
        }
    }

    AdminMembersDialog { id: members }

    AppDialog {
        id: deletion
        objectName: "admin_chat_delete_dialog"
        property var chat: ({})
        property bool answer: false
        function ask(entry) {
            chat = entry
            answer = false
            open()
        }
        confirmText: "Удалить"
        confirmKey: "admin_chat_delete_confirm"
        destructive: true
        onConfirmed: {
            answer = true
            close()
        }
        onClosed: if (answer) chats.deleteChat(chat.id)
        Text {
            objectName: "admin_chat_delete_question"
            Layout.fillWidth: true
            text: deletion.chat.deleteQuestion || ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.type.bodyMedium
            color: Theme.colors.onSurfaceVariant
        }
    }
}
