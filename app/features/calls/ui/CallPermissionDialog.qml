import QtQuick
import QtQuick.Layouts
import Veltro.Core
import Veltro.Calls

// Access to the microphone (and camera) refused for good: what to do, and the way to the
// system's settings.
AppDialog {
    id: dialog
    required property CallPermissionDialogState permission

    objectName: "perm_settings_dialog"
    title: permission.title
    cancelKey: "perm_cancel"
    confirmText: "Открыть настройки"
    confirmKey: "perm_open_settings"
    visible: permission.open
    onConfirmed: permission.openSettings()
    // Esc, a click beside the card and "Отмена" all close it.
    onClosed: permission.cancel()

    Text {
        text: dialog.permission.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.family: Theme.fontFamily
        font.pixelSize: Theme.type.bodyMedium
        color: Theme.colors.onSurfaceVariant
        Layout.fillWidth: true
    }
}
