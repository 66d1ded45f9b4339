import QtQuick
import QtQuick.Layouts
import Veltro.Core
import Veltro.Chats

// What a user without chats sees: a hint to start one and the card of the product's channel.
Item {
    id: empty
    objectName: "empty_chats"

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 360)
        spacing: 8
        Icon {
            name: "chat_bubble_outline"
            size: 64
            Layout.alignment: Qt.AlignHCenter
        }
        Text {
            text: "Пока нет чатов"
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.type.panelTitle
            font.weight: Font.DemiBold
            color: Theme.colors.onSurface
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
            Layout.topMargin: 8
        }
        Text {
            text: "Нажмите кнопку, чтобы начать диалог"
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.type.bodyMedium
            color: Theme.colors.onSurfaceVariant
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }
        OfficialChannelCard {
            Layout.fillWidth: true
            Layout.topMargin: 16
        }
    }
}
