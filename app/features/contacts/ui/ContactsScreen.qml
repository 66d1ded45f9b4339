import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltro.Core
import Veltro.Chats
import Veltro.Contacts

// The contact list: a spinner while it loads, its failure, an empty view, or one row per contact
// with the note on address-book sync after the last. A click opens the dialog with a contact;
// pressing and holding a row asks twice before removing it.
Rectangle {
    id: screen
    objectName: "contacts_screen"
    color: Theme.colors.surface

    ContactsScreenState { id: contacts; objectName: "contacts_state" }

    TitleBar {
        id: bar
        title: "Контакты"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
    }
    Item {
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width, 720)

        Spinner {
            objectName: "contacts_loading"
            visible: contacts.status === "loading"
            anchors.centerIn: parent
            size: 32
            stroke: 3
            color: Theme.colors.primary
        }
        Text {
            objectName: "contacts_error"
            visible: contacts.status === "error"
            anchors.centerIn: parent
            text: "Не удалось загрузить контакты"
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.type.message
            color: Theme.colors.onSurfaceVariant
        }
        ContactsEmptyView {
            visible: contacts.status === "ready" && contacts.contacts.length === 0
            anchors.centerIn: parent
            width: parent.width - 48
        }
        ListView {
            id: list
            objectName: "contacts_list"
            visible: contacts.status === "ready" && contacts.contacts.length > 0
            anchors.fill: parent
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            model: contacts.contacts
            // A contact: initials avatar, the title (name, else username) and "@username".
            delegate: FoundTile {
                required property var modelData
                objectName: "contact_" + modelData.id
                width: list.width
                avatarName: modelData.title
                avatarSeed: modelData.id
                title: modelData.title
                subtitle: "@" + modelData.username
                enabled: !contacts.busy
                onClicked: contacts.openDialog(modelData.id)
                onPressAndHold: removal.ask(modelData)
            }
            footer: Text {
                width: list.width
                topPadding: 16
                bottomPadding: 24
                leftPadding: 24
                rightPadding: 24
                text: "Синхронизация книжки доступна в мобильном приложении."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                font.family: Theme.fontFamily
                font.pixelSize: Theme.type.bodySmall
                color: Theme.colors.onSurfaceVariant
            }
        }
    }
    ContactRemoval {
        id: removal
        onConfirmed: userId => contacts.remove(userId)
    }
}
