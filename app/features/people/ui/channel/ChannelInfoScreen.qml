import QtQuick
import QtQuick.Layouts
import Veltro.Core
import Veltro.Moderation
import Veltro.People

// A channel's information: avatar, title, subscriber count, the public username to copy,
// subscribing or unsubscribing for readers, the administrators, reporting for readers and
// deleting for the creator.
InfoScreenFrame {
    id: screen
    objectName: "channel_info_screen"
    property string chatId
    title: "О канале"
    status: channelState.status
    missingText: "Канал не найден"

    ChannelInfoState {
        id: channelState
        chatId: screen.chatId
    }

    InfoHeading {
        chatId: screen.chatId
        title: channelState.title
        avatarKey: channelState.avatarKey
        editable: channelState.isAdmin
        countText: channelState.subscriberCountText
    }
    ClickArea {
        objectName: "channel_username_copy"
        visible: channelState.usernameText.length > 0
        Layout.alignment: Qt.AlignHCenter
        padding: 8
        leftPadding: 12
        rightPadding: 12
        focusRadius: 18
        text: channelState.usernameText
        onClicked: channelState.copyUsername()
        background: Rectangle {
            radius: 18
            color: Theme.colors.primary
            opacity: parent.down ? 0.16 : parent.hovered ? 0.08 : 0
        }
        contentItem: Row {
            spacing: 6
            Icon { name: "link"; size: 18; color: Theme.colors.primary; anchors.verticalCenter: parent.verticalCenter }
            Text {
                text: channelState.usernameText
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.type.bodyMedium
                color: Theme.colors.primary
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
    RowLayout {
        visible: !channelState.isAdmin
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        Layout.topMargin: 8
        InfoActionTile {
            objectName: "channel_leave"
            iconName: channelState.subscribed ? "logout" : "add"
            label: channelState.subscribed ? "Отписаться" : "Подписаться"
            tint: channelState.subscribed ? Theme.colors.error : Theme.colors.primary
            onClicked: channelState.toggleSubscription()
        }
    }
    Divider { Layout.topMargin: 8; Layout.bottomMargin: 4 }
    SectionHeading {
        visible: channelState.admins.length > 0
        text: "Администраторы"
        textSize: Theme.type.titleSmall
        spaceAbove: 8
        spaceBelow: 0
    }
    Repeater {
        model: channelState.admins
        ChatMemberRow {
            required property var modelData
            objectName: "admin_" + modelData.id
            member: modelData
            onClicked: screen.showProfile(modelData)
        }
    }
    Divider {
        visible: channelState.admins.length > 0
        Layout.topMargin: 4
        Layout.bottomMargin: 4
    }
    InfoListTile {
        objectName: "channel_report"
        visible: !channelState.isAdmin
        iconName: "flag"
        title: "Пожаловаться на канал"
        onClicked: report.open()
    }
    InfoListTile {
        objectName: "channel_delete"
        visible: channelState.isCreator
        iconName: "delete"
        title: "Удалить канал"
        subtitle: "Канал исчезнет у всех подписчиков без возможности восстановить"
        danger: true
        onClicked: deleteDialog.open()
    }

    function showProfile(member) {
        profile.user = member.user
        profile.userId = member.id
        profile.open()
    }

    overlays: [
        UserProfileSheet {
            id: profile
            chatId: ""
            offersSearch: false
        },
        ReportSheet {
            id: report
            targetType: "chat"
            targetChatId: screen.chatId
        },
        AppDialog {
            id: deleteDialog
            objectName: "channel_delete_dialog"
            title: "Удалить канал?"
            confirmText: "Удалить"
            confirmKey: "channel_delete_confirm"
            destructive: true
            onConfirmed: {
                deleteDialog.close()
                channelState.deleteChannel()
            }
            Text {
                text: "«" + channelState.title + "» будет удалён безвозвратно. Все подписчики потеряют доступ."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: Theme.type.bodyMedium
                color: Theme.colors.onSurfaceVariant
                Layout.fillWidth: true
            }
        }
    ]
}
