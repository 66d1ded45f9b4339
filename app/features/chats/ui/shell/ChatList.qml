import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltro.Core
import Veltro.Chats

// The chats themselves: the skeleton while the list loads, the failure text, the empty state, or
// the folder strip (outside the wide shell), the filter chips and one scrolling list with the
// archive section above the active chats.
Item {
    id: chatList
    objectName: "chat_list"
    property bool embedded: false
    property var selectedChatId: null
    // Room under the last row, which scrolls clear of what floats over the list's foot.
    property real bottomClearance: 0

    ChatListState { id: listState }

    readonly property bool ready: !listState.loading && listState.error.length === 0

    Loader {
        anchors.fill: parent
        active: listState.loading
        sourceComponent: ChatListSkeleton { rowCount: 8 }
    }
    Text {
        objectName: "chats_load_error"
        visible: !listState.loading && listState.error.length > 0
        anchors.centerIn: parent
        text: "Не удалось загрузить чаты"
        textFormat: Text.PlainText
        font.family: Theme.fontFamily
        font.pixelSize: Theme.type.bodyMedium
        color: Theme.colors.onSurfaceVariant
    }
    Loader {
        anchors.fill: parent
        active: chatList.ready && listState.noChats
        sourceComponent: EmptyChats {}
    }

    ColumnLayout {
        anchors.fill: parent
        visible: chatList.ready && !listState.noChats
        spacing: 0

        FolderStrip {
            visible: !chatList.embedded
            Layout.fillWidth: true
        }
        ChatFilterBar {
            filter: listState.filter
            onChosen: (chosen) => listState.filter = chosen
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.topMargin: 8
            Layout.bottomMargin: 8
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            Text {
                objectName: "chats_nothing_unread"
                visible: listState.nothingUnread
                anchors.centerIn: parent
                text: "Нет непрочитанных"
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.type.bodyMedium
                color: Theme.colors.onSurfaceVariant
            }
            ListView {
                id: rows
                objectName: "chat_rows"
                anchors.fill: parent
                visible: !listState.nothingUnread
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                bottomMargin: chatList.bottomClearance
                // Rows leaving the view take the next chat instead of being made anew.
                reuseItems: true
                // The rows beyond the view are made once the first frame with the list is on
                // screen: the user waits for the visible ones only.
                cacheBuffer: prepared ? 320 : 0
                property bool prepared: false
                Connections {
                    target: rows.Window.window
                    enabled: !rows.prepared && rows.visible && rows.count > 0
                    function onFrameSwapped() { rows.prepared = true }
                }
                ScrollBar.vertical: ScrollBar {}
                model: listState.activeChats
                header: Column {
                    width: rows.width
                    Loader {
                        width: parent.width
                        active: listState.hasArchived
                        sourceComponent: archiveHeader
                    }
                    Repeater {
                        model: listState.archiveExpanded ? listState.archivedChats : null
                        delegate: tile
                    }
                }
                delegate: tile
            }
        }
    }

    Component {
        id: tile
        ChatTile {
            width: rows.width
            chat: model.record
            currentUserId: listState.currentUserId
            selected: chatList.embedded && model.chatId === chatList.selectedChatId
        }
    }

    Component {
        id: archiveHeader
        ClickArea {
            id: archive
            objectName: "archive_header"
            text: "Архив"
            implicitHeight: 56
            leftPadding: 16
            rightPadding: 16
            topPadding: 0
            bottomPadding: 0
            onClicked: listState.toggleArchive()
            background: Rectangle {
                color: Theme.colors.onSurface
                opacity: archive.pressed ? 0.12 : archive.hovered ? 0.06 : 0
            }
            contentItem: RowLayout {
                spacing: 16
                Icon {
                    name: "archive"
                    Layout.leftMargin: 8
                }
                Text {
                    text: archive.text
                    textFormat: Text.PlainText
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.type.titleMedium
                    font.weight: Font.DemiBold
                    color: Theme.colors.onSurface
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
                Rectangle {
                    objectName: "archive_unread"
                    visible: listState.archiveUnread > 0
                    radius: height / 2
                    color: Theme.colors.onSurfaceVariant
                    implicitHeight: 22
                    implicitWidth: Math.max(22, count.implicitWidth + 14)
                    Text {
                        id: count
                        anchors.centerIn: parent
                        text: String(listState.archiveUnread)
                        textFormat: Text.PlainText
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.type.labelMedium
                        font.weight: Font.DemiBold
                        color: Theme.colors.surface
                    }
                }
                Icon {
                    objectName: "archive_chevron"
                    name: listState.archiveExpanded ? "expand_less" : "expand_more"
                }
            }
        }
    }
}
