import QtQuick
import QtQuick.Layouts
import Veltro.Core

// A tile with a switch that shows `checked` (the owner's value) and asks for a change through
// `switched`; the switch itself does not keep a value of its own.
ClickArea {
    id: root
    text: title
    // Read as a switch that is on or off; the role stays the button's, which Qt sets itself.
    Accessible.checkable: true
    Accessible.checked: checked
    property string title
    property string iconName
    signal switched(bool value)
    Layout.fillWidth: true
    implicitHeight: 48
    padding: 0
    leftPadding: 16
    rightPadding: 16
    focusRadius: 10
    focusMargin: 2
    onClicked: root.switched(!root.checked)

    contentItem: RowLayout {
        spacing: 16
        Icon { name: root.iconName }
        Text {
            text: root.title
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.type.message
            color: Theme.colors.onSurface
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
        Rectangle {
            objectName: root.objectName.length > 0 ? root.objectName + "_knob" : ""
            property bool on: root.checked
            implicitWidth: 44
            implicitHeight: 24
            radius: 12
            opacity: root.enabled ? 1 : 0.5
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
