import QtQuick
import QtQuick.Controls.Basic
import Veltro.Core

// A single-line text field of the folder editor, outlined, in the primary colour while focused.
// Its `label` stands inside while the field is empty and unfocused, else on the outline.
TextField {
    id: field
    Accessible.name: label
    property string label
    property color labelBackground: Theme.colors.surface
    readonly property bool labelRaised: activeFocus || text.length > 0

    implicitHeight: 52
    font.family: Theme.fontFamily
    font.pixelSize: Theme.type.bodyLarge
    color: Theme.colors.onSurface
    placeholderTextColor: Theme.colors.onSurfaceVariant
    selectionColor: Theme.colors.primary
    selectedTextColor: Theme.colors.onPrimary
    leftPadding: 14
    rightPadding: 14
    verticalAlignment: TextInput.AlignVCenter
    background: Rectangle {
        radius: 8
        color: "transparent"
        border.width: field.activeFocus ? 2 : 1
        border.color: field.activeFocus ? Theme.colors.primary : Theme.colors.outline
    }
    Rectangle {
        visible: field.label.length > 0
        x: 10
        y: field.labelRaised ? -height / 2 : (field.height - height) / 2
        width: labelText.implicitWidth + 8
        height: labelText.implicitHeight
        color: field.labelRaised ? field.labelBackground : "transparent"
        Text {
            id: labelText
            anchors.centerIn: parent
            text: field.label
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: field.labelRaised ? Theme.type.bodySmall : Theme.type.bodyLarge
            color: field.activeFocus ? Theme.colors.primary : Theme.colors.onSurfaceVariant
        }
    }
}
