import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltro.Core

// A form field of the new chat screen: a label above, an optional icon or fixed prefix in front,
// a hint while empty and a note under it; `key` names the text field. `edited` carries each
// change the user makes.
ColumnLayout {
    id: root
    property string key  // the text field's own key
    property string label
    property string iconName
    property string prefix
    property string hint
    property string note
    property string text
    signal edited(string value)
    spacing: 4

    Text {
        text: root.label
        textFormat: Text.PlainText
        font.family: Theme.fontFamily
        font.pixelSize: Theme.type.subtitle
        color: field.activeFocus ? Theme.colors.primary : Theme.colors.onSurfaceVariant
    }
    TextField {
        id: field
        Accessible.name: root.label
        objectName: root.key
        Layout.fillWidth: true
        text: root.text
        placeholderText: root.hint
        placeholderTextColor: Theme.colors.onSurfaceVariant
        font.family: Theme.fontFamily
        font.pixelSize: Theme.type.bodyLarge
        color: Theme.colors.onSurface
        selectionColor: Theme.colors.primary
        selectedTextColor: Theme.colors.onPrimary
        leftPadding: 16 + (lead.visible ? 32 : 0) + (prefixText.visible ? prefixText.width + 2 : 0)
        rightPadding: 16
        topPadding: 14
        bottomPadding: 14
        inputMethodHints: Qt.ImhNoPredictiveText
        onTextEdited: root.edited(text)
        background: FieldFrame { focused: field.activeFocus }
        Icon {
            id: lead
            visible: root.iconName.length > 0
            name: root.iconName
            size: 22
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            color: Theme.colors.onSurfaceVariant
        }
        Text {
            id: prefixText
            visible: root.prefix.length > 0
            text: root.prefix
            textFormat: Text.PlainText
            font: field.font
            color: Theme.colors.onSurfaceVariant
            x: 16 + (lead.visible ? 32 : 0)
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    Text {
        visible: root.note.length > 0
        text: root.note
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        Layout.fillWidth: true
        Layout.leftMargin: 16
        font.family: Theme.fontFamily
        font.pixelSize: Theme.type.bodySmall
        color: Theme.colors.onSurfaceVariant
    }
}
