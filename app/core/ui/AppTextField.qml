import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltro.Core

// A text field with its label, an optional prefix and note, the validator's message under it in
// the error colour, and for passwords an eye button that shows or hides the text. Filled without a
// line, or `outlined`: a 1-pixel outline, 2 pixels in the primary colour while focused.
ColumnLayout {
    id: root
    property alias text: field.text
    property alias field: field
    property string label
    property string note
    property string prefix
    property string errorText
    property bool password: false
    property bool passwordVisible: false
    property bool outlined: false
    signal accepted()
    signal toggleVisibility()

    spacing: 4
    Layout.fillWidth: true

    Text {
        text: root.label
        textFormat: Text.PlainText
        font.family: Theme.fontFamily
        font.pixelSize: Theme.type.subtitle
        color: field.activeFocus ? Theme.colors.primary : Theme.colors.onSurfaceVariant
    }
    TextField {
        id: field
        Accessible.name: root.label.length > 0 ? root.label : placeholderText
        objectName: root.objectName.length > 0 ? root.objectName + "_input" : ""
        Layout.fillWidth: true
        font.family: Theme.fontFamily
        font.pixelSize: Theme.type.bodyLarge
        color: Theme.colors.onSurface
        selectionColor: Theme.colors.primary
        selectedTextColor: Theme.colors.onPrimary
        leftPadding: 16 + (prefixText.visible ? prefixText.width + 2 : 0)
        rightPadding: 16 + (eye.visible ? eye.width + 8 : 0)
        topPadding: 16
        bottomPadding: 16
        inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
        echoMode: root.password && !root.passwordVisible ? TextInput.Password : TextInput.Normal
        onAccepted: root.accepted()
        placeholderTextColor: Theme.colors.onSurfaceVariant
        // A filled field has no line, focused or not: the label in the primary colour and the
        // cursor show the focus.
        background: FieldFrame { outlined: root.outlined; focused: field.activeFocus; failed: root.errorText.length > 0 }
        Text {
            id: prefixText
            visible: root.prefix.length > 0
            text: root.prefix
            textFormat: Text.PlainText
            font: field.font
            color: Theme.colors.onSurfaceVariant
            x: 16
            anchors.verticalCenter: parent.verticalCenter
        }
        ClickArea {
            id: eye
            objectName: root.objectName.length > 0 ? root.objectName + "_eye" : ""
            visible: root.password
            text: root.passwordVisible ? "Скрыть пароль" : "Показать пароль"
            width: 36; height: 36
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            // A click leaves the focus in the field; Tab still reaches it.
            focusPolicy: Qt.TabFocus
            focusRadius: 18
            onClicked: root.toggleVisibility()
            contentItem: Icon { name: root.passwordVisible ? "visibility" : "visibility_off"; size: 22 }
        }
    }
    Text {
        objectName: root.objectName.length > 0 ? root.objectName + "_error" : ""
        visible: text.length > 0
        text: root.errorText.length > 0 ? root.errorText : root.note
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        Layout.fillWidth: true
        Layout.leftMargin: 16
        font.family: Theme.fontFamily
        font.pixelSize: Theme.type.bodySmall
        color: root.errorText.length > 0 ? Theme.colors.error : Theme.colors.onSurfaceVariant
    }
}
