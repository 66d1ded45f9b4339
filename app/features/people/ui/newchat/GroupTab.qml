import QtQuick
import QtQuick.Layouts
import Veltro.Core

// The group tab: the title, the chosen members as chips, the user search whose rows choose
// members, and the button that creates the group.
Item {
    id: tab
    property var chat  // NewChatState

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        LabelledField {
            key: "group_title_field"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 12
            label: "Название группы"
            iconName: "group"
            text: tab.chat.groupTitle
            onEdited: value => tab.chat.groupTitle = value
        }
        MemberChips {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 8
            visible: tab.chat.selectedUsers.length > 0
            members: tab.chat.selectedUsers
            onRemoved: userId => tab.chat.toggleSelected(userId)
        }
        UserSearchField {
            Layout.fillWidth: true
            Layout.margins: 12
            chat: tab.chat
            takesFocus: false
        }
        BusyBar { Layout.fillWidth: true; running: tab.chat.busy }
        UserResults {
            Layout.fillWidth: true
            Layout.fillHeight: true
            chat: tab.chat
            selecting: true
            bottomSpace: 88
        }
    }
    CreateButton {
        objectName: "create_group_button"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        enabled: !tab.chat.busy
        onClicked: tab.chat.createGroup()
    }
}
