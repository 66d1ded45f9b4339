import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltro.Core
import Veltro.Media
import Veltro.Conversation

// The conversation's header: in the narrow layout the way back with the unread count of the
// other chats, the title with its subtitle (typing, subscribers, members or the peer's last
// seen), and the chat's avatar, which opens the menu. What it shows and what a choice does are
// the screen state's.
Rectangle {
    id: bar
    objectName: "chat_app_bar"
    required property ChatScreenState screenState
    property bool wide: false

    readonly property string titleTarget: screenState.titleTarget
    implicitHeight: 56
    color: Theme.colors.surface

    RowLayout {
        anchors.fill: parent
        anchors.rightMargin: 8
        spacing: 0

        Item {
            visible: !bar.wide
            Layout.preferredWidth: pill.visible ? 88 : 48
            Layout.fillHeight: true
            ClickArea {
                objectName: "chat_back"
                x: 4
                anchors.verticalCenter: parent.verticalCenter
                width: 40
                height: 40
                padding: 8
                focusRadius: 20
                ToolTip.visible: hovered
                text: "К чатам"
                ToolTip.text: text
                ToolTip.delay: 600
                onClicked: bar.screenState.back()
                background: Rectangle {
                    radius: width / 2
                    color: Theme.colors.onSurface
                    opacity: parent.pressed ? 0.12 : parent.hovered ? 0.08 : 0
                }
                contentItem: Icon { name: "arrow_back"; color: Theme.colors.onSurface }
            }
            Rectangle {
                id: pill
                objectName: "appbar_unread_pill"
                visible: bar.screenState.otherChatsUnread > 0
                x: 44
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(20, count.implicitWidth + 12)
                height: 20
                radius: 10
                color: Theme.colors.primary
                Text {
                    id: count
                    objectName: "appbar_unread_count"
                    anchors.centerIn: parent
                    text: bar.screenState.otherChatsUnread
                    textFormat: Text.PlainText
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.type.labelSmall
                    font.weight: Font.DemiBold
                    color: Theme.colors.onPrimary
                }
            }
        }
        Item {
            visible: bar.wide
            Layout.preferredWidth: 16
        }

        ClickArea {
            id: titleBlock
            objectName: bar.titleTarget.length > 0 ? "chat_title_" + bar.titleTarget : "chat_title_block"
            enabled: bar.titleTarget.length > 0
            text: bar.screenState.title
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.topMargin: 4
            Layout.bottomMargin: 4
            leftPadding: 4
            rightPadding: 8
            focusRadius: 8
            onClicked: bar.screenState.openTitleTarget()
            background: Rectangle {
                radius: 8
                color: Theme.colors.onSurface
                opacity: titleBlock.pressed ? 0.08 : titleBlock.hovered ? 0.04 : 0
            }
            contentItem: ColumnLayout {
                spacing: 0
                Item { Layout.fillHeight: true }
                Text {
                    objectName: "chat_title"
                    text: bar.screenState.title
                    textFormat: Text.PlainText
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.type.titleMedium
                    font.weight: Font.DemiBold
                    color: Theme.colors.onSurface
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
                Text {
                    readonly property string kind: bar.screenState.subtitleKind
                    objectName: kind === "subscribers" ? "channel_subscriber_count"
                              : kind === "presence" ? "presence_subtitle" : "chat_subtitle"
                    visible: kind.length > 0
                    text: bar.screenState.subtitle
                    textFormat: Text.PlainText
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.type.subtitle
                    color: kind === "presence" && bar.screenState.peerOnline ? "#4CAF50"
                         : kind === "typing" ? Theme.colors.primary : Theme.colors.onSurfaceVariant
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
                Item { Layout.fillHeight: true }
            }
        }

        ClickArea {
            id: avatarButton
            objectName: "appbar_avatar"
            Layout.preferredWidth: 44
            Layout.preferredHeight: 44
            padding: 4
            focusRadius: 22
            ToolTip.visible: hovered && !menu.visible
            text: "Меню"
            ToolTip.text: text
            ToolTip.delay: 600
            onClicked: menu.popup(avatarButton, 0, 48)
            contentItem: Item {
                SavedMessagesAvatar {
                    visible: bar.screenState.isSaved
                    radiusPx: 18
                    iconSize: 20
                }
                UserAvatar {
                    visible: !bar.screenState.isSaved
                    radiusPx: 18
                    name: bar.screenState.title
                    seed: bar.screenState.avatarSeed
                    avatarKey: bar.screenState.avatarKey
                }
                Rectangle {
                    objectName: "header_online_dot"
                    visible: bar.screenState.peerOnline
                    width: 12
                    height: 12
                    radius: 6
                    x: parent.width - width + 1
                    y: parent.height - height + 1
                    color: "#4CAF50"
                    border.width: 2
                    border.color: Theme.colors.surface
                }
            }
        }
    }

    Menu {
        id: menu
        objectName: "chat_overflow_menu"
        margins: 8
        topPadding: 8
        bottomPadding: 8
        property string picked
        onAboutToShow: picked = ""
        onClosed: if (picked.length > 0) bar.screenState.chooseMenu(picked)
        background: Rectangle {
            implicitWidth: 220
            radius: 8
            color: Theme.colors.surfaceContainer
            border.width: 1
            border.color: Theme.colors.outlineVariant
        }
        Repeater {
            model: bar.screenState.menuEntries
            delegate: AppMenuItem {
                required property var modelData
                objectName: modelData.key
                text: modelData.text
                iconName: modelData.icon
                onTriggered: menu.picked = modelData.value
            }
        }
    }
}
