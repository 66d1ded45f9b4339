import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltro.Core
import Veltro.Media
import Veltro.People

// The profile sheet itself: a modal sheet from the bottom of the window with a drag handle,
// allowed to take the window's full height. Made afresh for each opening (UserProfileSheet).
Popup {
    id: sheet
    objectName: "profile_sheet"
    property var user: null
    property string userId
    property string chatId
    property bool offersSearch: false
    signal searchRequested()
    signal reportRequested()

    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: parent ? Math.min(parent.width, 560) : 400
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height : 0
    height: Math.min(body.implicitHeight + topPadding + bottomPadding, parent ? parent.height : 800)
    padding: 0
    topPadding: 8
    bottomPadding: 16

    UserProfileState {
        id: profile
        userId: sheet.userId
        user: sheet.user
        chatId: sheet.chatId
        onCloseRequested: sheet.close()
        onSearchRequested: sheet.searchRequested()
    }

    T.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.4) }
    enter: Transition { NumberAnimation { property: "y"; from: sheet.parent ? sheet.parent.height : 0; duration: 180; easing.type: Easing.OutCubic } }
    background: Rectangle {
        color: Theme.colors.surfaceContainer
        radius: 28
        Rectangle {  // square lower corners: the sheet stands on the window's edge
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 28
            color: parent.color
        }
    }

    contentItem: Flickable {
        contentHeight: body.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentHeight > height
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: body
            width: parent.width
            spacing: 0

            Rectangle {  // the drag handle: a downward drag closes the sheet
                objectName: "profile_handle"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 4
                Layout.bottomMargin: 16
                width: 32; height: 4; radius: 2
                color: Theme.colors.onSurfaceVariant
                opacity: 0.4
                DragHandler {
                    target: null
                    xAxis.enabled: false
                    onActiveChanged: if (!active && translation.y > 48) sheet.close()
                }
            }
            UserAvatar {
                objectName: "profile_avatar"
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 88
                Layout.preferredHeight: 88
                radiusPx: 44
                name: profile.displayName
                seed: sheet.userId
                avatarKey: profile.avatarKey
            }
            Text {
                objectName: "profile_title"
                Layout.fillWidth: true
                Layout.topMargin: 12
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                horizontalAlignment: Text.AlignHCenter
                text: profile.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: Theme.type.titleLarge
                font.weight: Font.DemiBold
                color: Theme.colors.onSurface
            }
            Text {
                objectName: "profile_username"
                visible: text.length > 0
                Layout.fillWidth: true
                Layout.topMargin: 2
                horizontalAlignment: Text.AlignHCenter
                text: profile.usernameLine
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: Theme.fontFamily
                font.pixelSize: Theme.type.message
                color: Theme.colors.onSurfaceVariant
            }
            Text {
                objectName: "profile_presence"
                visible: text.length > 0
                Layout.fillWidth: true
                Layout.topMargin: 4
                horizontalAlignment: Text.AlignHCenter
                text: profile.presenceText
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.type.bodyMedium
                color: profile.online ? "#43A047" : Theme.colors.onSurfaceVariant
            }
            RowLayout {
                objectName: "profile_action_row"
                visible: !profile.ownProfile
                Layout.fillWidth: true
                Layout.topMargin: 20
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                spacing: 8
                ProfileActionTile {
                    objectName: "chat_call_audio"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    iconName: "call"
                    label: "Звонок"
                    onClicked: profile.call(false)
                }
                ProfileActionTile {
                    objectName: "chat_call_video"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    iconName: "videocam"
                    label: "Видео"
                    onClicked: profile.call(true)
                }
                ProfileActionTile {
                    objectName: "profile_mute"
                    visible: sheet.chatId.length > 0
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    iconName: profile.muted ? "notifications_off" : "notifications"
                    label: profile.muted ? "Вкл." : "Выкл."
                    onClicked: profile.toggleMute()
                }
                ProfileActionTile {
                    objectName: "profile_search"
                    visible: sheet.offersSearch
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    iconName: "search"
                    label: "Поиск"
                    onClicked: profile.search()
                }
            }
            Text {
                objectName: "profile_bio"
                visible: profile.bio.length > 0
                Layout.fillWidth: true
                Layout.topMargin: 20
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                horizontalAlignment: Text.AlignHCenter
                text: profile.bio
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: Theme.type.message
                color: Theme.colors.onSurface
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.topMargin: 12
                Layout.leftMargin: 8
                Layout.rightMargin: 8
                spacing: 0
                ProfileInfoRow {
                    objectName: "profile_phone"
                    visible: profile.phone.length > 0
                    Layout.fillWidth: true
                    iconName: "phone"
                    value: profile.phone
                    label: "Телефон"
                    onCopyRequested: (value, label) => profile.copy(value, label)
                }
                ProfileInfoRow {
                    objectName: "profile_email"
                    visible: profile.publicEmail.length > 0
                    Layout.fillWidth: true
                    iconName: "alternate_email"
                    value: profile.publicEmail
                    label: "Email"
                    onCopyRequested: (value, label) => profile.copy(value, label)
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.topMargin: 12
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                spacing: 10
                ProfileAction {
                    objectName: "profile_edit"
                    visible: profile.ownProfile
                    iconName: "edit"
                    text: "Изменить профиль"
                    onClicked: profile.editProfile()
                }
                ProfileAction {
                    objectName: "profile_message"
                    visible: !profile.ownProfile
                    primary: true
                    iconName: "chat"
                    text: "Написать"
                    onClicked: profile.openDialog()
                }
                ProfileAction {
                    objectName: "profile_block"
                    visible: !profile.ownProfile
                    destructive: !profile.blocked
                    iconName: profile.blocked ? "lock_open" : "block"
                    text: profile.blocked ? "Разблокировать" : "Заблокировать"
                    onClicked: profile.toggleBlock()
                }
                ProfileAction {
                    objectName: "profile_report"
                    visible: !profile.ownProfile
                    destructive: true
                    iconName: "flag"
                    text: "Пожаловаться"
                    onClicked: {
                        sheet.close()
                        sheet.reportRequested()
                    }
                }
            }
        }
    }
}
