import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltro.Core

// The channel tab: the title, the optional public username and what a channel is, with the
// button that creates it.
Item {
    id: tab
    property var chat  // NewChatState

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: form.implicitHeight + 104
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: form
            width: flick.width
            spacing: 16

            BusyBar { Layout.fillWidth: true; running: tab.chat.busy }
            LabelledField {
                Layout.topMargin: 12
                key: "channel_title_field"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                label: "Название канала"
                iconName: "campaign"
                text: tab.chat.channelTitle
                onEdited: value => tab.chat.channelTitle = value
            }
            LabelledField {
                key: "channel_username_field"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                label: "Публичная ссылка (опционально)"
                prefix: "@"
                hint: "my_channel"
                note: "3–32 символа: латиница, цифры, _"
                text: tab.chat.channelUsername
                onEdited: value => tab.chat.channelUsername = value
            }
            Text {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                text: "В канале посты публикуют только администраторы. Остальные участники — подписчики (только чтение). С публичным @username канал можно найти и подписаться."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: Theme.type.subtitle
                color: Theme.colors.onSurfaceVariant
            }
        }
    }
    CreateButton {
        objectName: "create_channel_button"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        enabled: !tab.chat.busy
        onClicked: tab.chat.createChannel()
    }
}
