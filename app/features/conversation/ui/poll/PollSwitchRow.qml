import QtQuick
import QtQuick.Layouts
import Veltro.Core

// A line of the poll dialog with a switch at its end: shows `checked` and asks for a change
// through `switched`.
ClickArea {
    id: row
    text: title
    // Read as a switch that is on or off; the role stays the button's, which Qt sets itself.
    Accessible.checkable: true
    Accessible.checked: checked
    property string title
    signal switched(bool value)
    Layout.fillWidth: true
    implicitHeight: 44
    padding: 0
    focusRadius: 10
    focusMargin: 2
    onClicked: row.switched(!row.checked)

    contentItem: RowLayout {
        spacing: 12
        Text {
            text: row.title
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.type.message
            color: Theme.colors.onSurface
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
        Rectangle {
            objectName: row.objectName + "_knob"
            property bool on: row.checked
            implicitWidth: 44
            implicitHeight: 24
            radius: 12
            color: on ? Theme.colors.primary : Theme.colors.surfaceContainerHighest
            border.width: on ? 0 : 1
            border.color: Theme.colors.outline
            Rectangle {
                width: 18; height: 18; radius: 9
                anchors.verticalCenter: parent.verticalCenter
                x: parent.on ? parent.width - width - 3 : 3
                color: parent.on ? Theme.colors.onPrimary : Theme.colors.outline
            }
        }
    }
}
