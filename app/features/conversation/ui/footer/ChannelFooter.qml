import QtQuick
import QtQuick.Layouts
import Veltro.Core
import Veltro.Conversation

// What a channel's reader sees in place of the composer: a subscribe button, or, for a
// subscriber, a note with the way out. The footer switches form when the chat is read again
// with its new role.
Rectangle {
    id: footer
    objectName: "channel_footer"
    property var screenState: null      // ChatScreenState
    readonly property bool subscribed: !!screenState && !!screenState.chat
                                       && screenState.chat.myRole !== null
                                       && screenState.chat.myRole !== undefined
    readonly property alias busy: subscription.busy

    implicitHeight: 64
    color: Theme.colors.surface

    ChannelFooterState {
        id: subscription
        chatId: footer.screenState ? footer.screenState.chatId : ""
    }

    Divider { anchors { left: parent.left; right: parent.right; top: parent.top } }

    AppButton {
        objectName: "channel_subscribe"
        visible: !footer.subscribed
        anchors { fill: parent; leftMargin: 12; rightMargin: 12; topMargin: 8; bottomMargin: 8 }
        implicitHeight: 48
        text: "Подписаться"
        // Disabled, not spinning: the request is short and the footer keeps its look.
        enabled: !subscription.busy
        leading: Component { Icon { name: "add"; size: 20; color: Theme.colors.onPrimary } }
        onClicked: subscription.subscribe()
    }

    RowLayout {
        visible: footer.subscribed
        anchors { fill: parent; leftMargin: 16; rightMargin: 8 }
        spacing: 12
        Icon {
            name: "notifications"
            size: 20
            color: Theme.colors.onSurfaceVariant
        }
        Text {
            objectName: "channel_subscribed_note"
            text: "Вы подписаны на канал"
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.family: Theme.fontFamily
            font.pixelSize: Theme.type.bodyMedium
            color: Theme.colors.onSurfaceVariant
            Layout.fillWidth: true
        }
        TextAction {
            objectName: "channel_unsubscribe"
            text: "Отписаться"
            enabled: !subscription.busy
            padding: 10
            onClicked: subscription.unsubscribe()
        }
    }
}
