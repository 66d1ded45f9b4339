import QtQuick
import QtQuick.Layouts
import Veltro.Core

// No contacts yet: a large contacts icon, the heading and the note on address-book sync.
ColumnLayout {
    objectName: "contacts_empty"
    spacing: 8

    Icon {
        Layout.alignment: Qt.AlignHCenter
        name: "contacts"
        size: 64
        color: Theme.colors.onSurfaceVariant
    }
    Text {
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: 8
        text: "Пока нет контактов"
        textFormat: Text.PlainText
        font.family: Theme.fontFamily
        font.pixelSize: Theme.type.panelTitle
        font.weight: Font.Medium
        color: Theme.colors.onSurface
    }
    Text {
        Layout.fillWidth: true
        text: "Синхронизация книжки доступна в мобильном приложении."
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        font.family: Theme.fontFamily
        font.pixelSize: Theme.type.bodyMedium
        color: Theme.colors.onSurfaceVariant
    }
}
