import QtQuick
import QtQuick.Layouts
import Veltro.Core
import Veltro.Moderation
import Veltro.People

// A group's information: avatar, title, member count, the actions (rename and add for its
// administrators, leave for everybody), the members with their roles, and the report tile.
InfoScreenFrame {
    id: screen
    objectName: "group_info_screen"
    property string chatId
    title: "О группе"
    status: groupState.status
    missingText: "Группа не найдена"

    GroupInfoState {
        id: groupState
        chatId: screen.chatId
    }

    InfoHeading {
        chatId: screen.chatId
        title: groupState.title
        avatarKey: groupState.avatarKey
        editable: groupState.isAdmin
        countText: groupState.memberCountText
    }
    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        Layout.topMargin: 8
        spacing: 8
        InfoActionTile {
            objectName: "group_rename"
            visible: groupState.isAdmin
            iconName: "edit"
            label: "Переименовать"
            onClicked: renameDialog.open()
        }
        InfoActionTile {
            objectName: "group_add_member"
            visible: groupState.isAdmin
            iconName: "person_add"
            label: "Добавить"
            onClicked: picker.open()
        }
        InfoActionTile {
            objectName: "group_leave"
            iconName: "logout"
            label: "Выйти"
            tint: Theme.colors.error
            onClicked: leaveDialog.open()
        }
    }
    Divider { Layout.topMargin: 8; Layout.bottomMargin: 4 }
    SectionHeading {
        text: "Участники"
        textSize: Theme.type.titleSmall
        spaceAbove: 8
        spaceBelow: 0
    }
    Repeater {
        model: groupState.members
        ChatMemberRow {
            required property var modelData
            member: modelData
            removable: modelData.removable
            onClicked: screen.showProfile(modelData)
            onRemoveRequested: groupState.removeMember(modelData.id)
        }
    }
    Divider { Layout.topMargin: 4; Layout.bottomMargin: 4 }
    InfoListTile {
        objectName: "group_report"
        iconName: "flag"
        title: "Пожаловаться на группу"
        onClicked: report.open()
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
        UserPickerDialog {
            id: picker
            excludedIds: groupState.memberIds
            onPicked: (user) => groupState.addMember(user)
        },
        AppDialog {
            id: renameDialog
            objectName: "group_rename_dialog"
            title: "Переименовать группу"
            confirmText: "Сохранить"
            confirmKey: "group_rename_save"
            onAboutToShow: renameField.text = groupState.title
            onOpened: {
                renameField.field.forceActiveFocus()
                renameField.field.selectAll()
            }
            onConfirmed: {
                const text = renameField.text
                renameDialog.close()
                groupState.rename(text)
            }
            AppTextField {
                id: renameField
                objectName: "group_rename_field"
                label: "Название"
                onAccepted: renameDialog.confirmed()
            }
        },
        AppDialog {
            id: leaveDialog
            objectName: "group_leave_dialog"
            title: "Выйти из группы?"
            confirmText: "Выйти"
            confirmKey: "group_leave_confirm"
            destructive: true
            onConfirmed: {
                leaveDialog.close()
                groupState.leave()
            }
        }
    ]
}
