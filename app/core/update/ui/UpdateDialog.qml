import QtQuick
import QtQuick.Layouts
import Veltro.Core

// The update prompt; its state (UpdateDialogState) decides what the buttons do. Every way of
// closing it (Esc, a click beside it, "Позже") counts as "Позже".
AppDialog {
    id: dialog
    objectName: "update_dialog"
    required property var prompt

    title: prompt.title
    busy: prompt.busy
    cancelText: "Позже"
    cancelKey: "update_later"
    confirmText: "Обновить"
    confirmKey: "update_now"
    onConfirmed: prompt.update()
    onClosed: prompt.later()

    Text {
        objectName: "update_notes"
        visible: dialog.prompt.notes.length > 0
        text: dialog.prompt.notes
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.family: Theme.fontFamily
        font.pixelSize: Theme.type.bodyMedium
        color: Theme.colors.onSurfaceVariant
        Layout.fillWidth: true
    }
    Connections {
        target: dialog.prompt
        function onCloseRequested() { dialog.close() }
    }
}
