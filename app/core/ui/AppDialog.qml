import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Layouts
import Veltro.Core

// The application's modal dialog: a card over the dimmed window with a title, content, an error
// line, a cancel action and a filled confirm action. Esc, a click beside the card and the cancel
// action close it, except while `busy`; Tab and Shift+Tab stay inside it. Tests find it by its
// key, which its content carries.
Popup {
    id: root
    property string title
    property string error
    property bool busy: false
    property string cancelText: "Отмена"
    property string cancelKey: objectName + "_cancel"
    property string confirmText
    property string confirmKey
    property bool destructive: false
    default property alias content: body.data
    signal confirmed()

    anchors.centerIn: T.Overlay.overlay
    width: Math.min((T.Overlay.overlay ? T.Overlay.overlay.width : 448) - 48, 400)
    padding: 24
    modal: true
    focus: true
    closePolicy: busy ? Popup.NoAutoClose : Popup.CloseOnEscape | Popup.CloseOnPressOutside

    // The focus goes back where it was, so that the screen's keys work again after the dialog.
    property Item focusBefore: null
    onAboutToShow: focusBefore = parent && parent.Window.window ? parent.Window.window.activeFocusItem : null
    onClosed: if (focusBefore) focusBefore.forceActiveFocus()

    T.Overlay.modal: Rectangle { color: "#80000000" }
    background: Rectangle {
        radius: 28
        color: Theme.colors.surfaceContainerHigh
    }
    contentItem: ColumnLayout {
        objectName: root.objectName
        spacing: 16
        Text {
            text: root.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.type.titleLarge
            color: Theme.colors.onSurface
            Layout.fillWidth: true
        }
        ColumnLayout {
            id: body
            Layout.fillWidth: true
            spacing: 12
        }
        ErrorText {
            objectName: root.objectName + "_error"
            text: root.error
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Item { Layout.fillWidth: true }
            TextAction {
                objectName: root.cancelKey
                text: root.cancelText
                enabled: !root.busy
                onClicked: root.close()
            }
            AppButton {
                objectName: root.confirmKey
                Layout.fillWidth: false
                implicitHeight: 40
                text: root.confirmText
                busy: root.busy
                spinnerSize: 18
                focusRadius: 20
                onClicked: root.confirmed()
                background: Rectangle {
                    radius: 20
                    color: root.destructive ? Theme.colors.error : Theme.colors.primary
                }
            }
        }
    }
}
