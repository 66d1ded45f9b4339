import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Layouts
import Veltro.Core

// One user's action dialog: the details, ban or unban, the administrator switch, deletion (asked
// first; a "no" leaves this dialog open) and "Закрыть". The actions close it first.
Popup {
    id: root
    objectName: "admin_user_dialog"
    property var user: ({})
    signal ban(var user)
    signal unban(var user)
    signal setAdmin(var user, bool value)
    signal deleteUser(var user)

    function show(entry) {
        user = entry
        open()
    }

    anchors.centerIn: T.Overlay.overlay
    width: Math.min((T.Overlay.overlay ? T.Overlay.overlay.width : 448) - 48, 420)
    padding: 24
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    T.Overlay.modal: Rectangle { color: "#80000000" }
    background: Rectangle { radius: 28; color: Theme.colors.surfaceContainerHigh }

    contentItem: ColumnLayout {
        spacing: 12
        Text {
            objectName: "admin_user_dialog_title"
            Layout.fillWidth: true
            text: root.user.dialogTitle || ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.type.heading
            color: Theme.colors.onSurface
        }
        DialogLine { text: root.user.email || "" }
        DialogLine {
            visible: (root.user.createdText || "").length > 0
            text: "Регистрация: " + (root.user.createdText || "")
        }
        DialogLine { text: "Чатов: " + root.user.chatCount }
        DialogLine {
            visible: root.user.banned === true
            text: "Забанен"
            color: Theme.colors.error
        }
        Flow {
            Layout.fillWidth: true
            Layout.topMargin: 8
            spacing: 4
            TextAction {
                objectName: "admin_user_ban"
                text: root.user.banned ? "Разбанить" : "Забанить"
                onClicked: {
                    const user = root.user
                    root.close()
                    if (user.banned) root.unban(user)
                    else root.ban(user)
                }
            }
            TextAction {
                objectName: "admin_user_admin"
                text: root.user.isAdmin ? "Снять админа" : "Сделать админом"
                onClicked: {
                    const user = root.user
                    root.close()
                    root.setAdmin(user, !user.isAdmin)
                }
            }
            TextAction {
                id: remove
                objectName: "admin_user_delete"
                text: "Удалить"
                onClicked: deleteQuestion.open()
                contentItem: Text {
                    text: remove.text
                    textFormat: Text.PlainText
                    font: remove.font
                    color: Theme.colors.error
                }
            }
            TextAction {
                objectName: "admin_user_close"
                text: "Закрыть"
                onClicked: root.close()
            }
        }
    }

    component DialogLine: Text {
        Layout.fillWidth: true
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.family: Theme.fontFamily
        font.pixelSize: Theme.type.bodyMedium
        color: Theme.colors.onSurfaceVariant
    }

    AppDialog {
        id: deleteQuestion
        objectName: "admin_user_delete_dialog"
        property bool answer: false
        confirmText: "Удалить"
        confirmKey: "admin_user_delete_confirm"
        destructive: true
        onAboutToShow: answer = false
        onConfirmed: {
            answer = true
            close()
        }
        onClosed: {
            if (!answer) return
            const user = root.user
            root.close()
            root.deleteUser(user)
        }
        Text {
            Layout.fillWidth: true
            text: "Удалить пользователя @" + (root.user.username || "") + "? Необратимо."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.type.bodyMedium
            color: Theme.colors.onSurfaceVariant
        }
    }
}
