import QtQuick
import QtQuick.Layouts
import Veltro.Core

// Six cells over one invisible field that takes digits only; typed or pasted text keeps its
// first six digits. The active cell has a 2-pixel border in the primary colour while focused.
Item {
    id: root
    property string code
    property alias input: field
    signal edited(string text)

    Layout.fillWidth: true
    implicitHeight: 56

    Row {
        id: cells
        anchors.fill: parent
        spacing: Math.max(0, (width - 6 * 46) / 5)
        Repeater {
            model: 6
            Rectangle {
                objectName: "code_cell_" + index
                width: 46; height: 56
                radius: 12
                color: Theme.colors.surfaceContainerHighest
                readonly property bool active: field.activeFocus && index === Math.min(root.code.length, 5)
                border.width: active ? 2 : 1
                border.color: active ? Theme.colors.primary : Theme.colors.outlineVariant
                Text {
                    anchors.centerIn: parent
                    text: index < root.code.length ? root.code.charAt(index) : ""
                    textFormat: Text.PlainText
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.type.headlineSmall
                    font.bold: true
                    color: Theme.colors.onSurface
                }
            }
        }
    }
    TextInput {
        id: field
        objectName: "code_input"
        anchors.fill: parent
        opacity: 0
        activeFocusOnTab: true
        cursorVisible: false
        selectByMouse: false
        inputMethodHints: Qt.ImhDigitsOnly
        text: root.code
        // The screen's state filters the text; the field then shows what was kept.
        onTextEdited: {
            root.edited(text)
            if (text !== root.code) text = root.code
        }
    }
    MouseArea { anchors.fill: parent; onClicked: field.forceActiveFocus() }
}
