import QtQuick
import QtQuick.Layouts
import Veltro.Core
import Veltro.Chats

// The card in the empty chat list that leads a new user to the product's own public channel.
Rectangle {
    id: card
    objectName: "official_channel_card"
    readonly property string username: "lumora_official"

    implicitWidth: 320
    implicitHeight: content.implicitHeight + 32
    radius: 14
    color: Qt.alpha(Theme.colors.surfaceContainerHighest, 0.5)

    FoundChatOpener {
        id: opener
        wide: Responsive.isWideLayout(card.Window.width)
    }

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 16
        spacing: 8
        Icon {
            Layout.alignment: Qt.AlignHCenter
            name: "campaign"
            size: 32
            color: Theme.colors.primary
        }
        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: "Начните с нашего канала"
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.type.titleMedium
            font.weight: Font.DemiBold
            color: Theme.colors.onSurface
        }
        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: "В «lumora_official» — что умеет Лумора и как им пользоваться."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.type.subtitle
            color: Theme.colors.onSurfaceVariant
        }
        ClickArea {
            id: open
            objectName: "official_channel_open"
            text: "Открыть @" + card.username
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 4
            enabled: !opener.busy
            implicitHeight: 40
            leftPadding: 16
            rightPadding: 20
            focusRadius: 20
            onClicked: opener.openChannel(card.username, false)
            background: Rectangle {
                radius: 20
                color: Theme.colors.secondaryContainer
                opacity: open.enabled ? 1 : 0.6
                Rectangle {
                    anchors.fill: parent
                    radius: parent.radius
                    color: Theme.colors.onSecondaryContainer
                    opacity: open.down ? 0.12 : open.hovered ? 0.08 : 0
                }
            }
            contentItem: Row {
                spacing: 8
                Item {
                    width: 18; height: 18
                    anchors.verticalCenter: parent.verticalCenter
                    Spinner {
                        anchors.centerIn: parent
                        visible: opener.busy
                        size: 16
                        color: Theme.colors.onSecondaryContainer
                    }
                    Icon {
                        visible: !opener.busy
                        name: "open_in_new"
                        size: 18
                        color: Theme.colors.onSecondaryContainer
                    }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: open.text
                    textFormat: Text.PlainText
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.type.titleSmall
                    font.weight: Font.Medium
                    color: Theme.colors.onSecondaryContainer
                }
            }
        }
    }
}
