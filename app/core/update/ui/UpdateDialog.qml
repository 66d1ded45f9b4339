import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts

// The update prompt; its state (UpdateDialogState) decides what the buttons do.
Dialog {
    id: dialog
    objectName: "update_dialog"
    required property var prompt

    modal: true
    closePolicy: prompt.busy ? Popup.NoAutoClose : Popup.CloseOnEscape
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 48 : 360, 420)
    title: prompt.title

    contentItem: Text {
        visible: dialog.prompt.notes.length > 0
        text: dialog.prompt.notes
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
    }

    footer: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        Button {
            objectName: "update_later"
            text: "Позже"
            flat: true
            enabled: !dialog.prompt.busy
            onClicked: dialog.prompt.later()
        }
        Button {
            objectName: "update_now"
            text: "Обновить"
            highlighted: true
            enabled: !dialog.prompt.busy
            onClicked: dialog.prompt.update()
        }
        Item { implicitWidth: 8 }
    }

    Connections {
        target: dialog.prompt
        function onCloseRequested() { dialog.close() }
    }
    onRejected: prompt.later()
}
