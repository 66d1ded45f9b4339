import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Layouts
import Veltro.Core

// Asks whether to delete messages for the user alone or for everyone: "Отмена", "Удалить у меня"
// and, when allowed, "Удалить у всех". Answers once it is closed: "me", "all", or "" when it
// was cancelled or dismissed.
Popup {
    id: root
    objectName: "delete_confirm_dialog"
    property string title
    property bool allowForEveryone: false
    property string answer
    signal answered(string answer)

    function ask(title, allowForEveryone) {
        root.title = title
        root.allowForEveryone = allowForEveryone
        answer = ""
        open()
    }
    function choose(value) {
        answer = value
        close()
    }

    parent: T.Overlay.overlay
    anchors.centerIn: T.Overlay.overlay
    width: Math.min((T.Overlay.overlay ? T.Overlay.overlay.width : 448) - 48, 400)
    padding: 24
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: answered(answer)

    T.Overlay.modal: Rectangle { color: "#80000000" }
    background: Rectangle {
        radius: 28
        color: Theme.colors.surfaceContainerHigh
    }
    contentItem: ColumnLayout {
        objectName: root.objectName
        spacing: 16
        Text {
            objectName: "delete_confirm_title"
            text: root.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.type.titleLarge
            color: Theme.colors.onSurface
            Layout.fillWidth: true
        }
        Flow {
            Layout.fillWidth: true
            layoutDirection: Qt.RightToLeft
            spacing: 8
            // Right to left: the last button stands first here.
            TextAction {
                objectName: "delete_for_all"
                visible: root.allowForEveryone
                text: "Удалить у всех"
                onClicked: root.choose("all")
            }
            TextAction {
                objectName: "delete_for_me"
                text: "Удалить у меня"
                onClicked: root.choose("me")
            }
            TextAction {
                objectName: "delete_confirm_dialog_cancel"
                text: "Отмена"
                onClicked: root.close()
            }
        }
    }
}
