import QtQuick
import Veltro.Core

// One control of the call screen: a filled circle with a white icon and a short label under it.
ClickArea {
    id: button
    text: label
    property string iconName
    property string label
    property color fill: "#3a3a3c"

    focusRadius: 32
    // The row of controls places a button the moment it shows: until its next frame it would
    // leave the button where another lies, and a click there would reach the other one.
    onVisibleChanged: if (parent && parent.forceLayout) parent.forceLayout()
    implicitWidth: 80
    implicitHeight: column.implicitHeight
    contentItem: Column {
        id: column
        spacing: 8
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 64
            height: 64
            radius: 32
            color: button.down ? Qt.darker(button.fill, 1.2) : button.hovered ? Qt.lighter(button.fill, 1.15) : button.fill
            Icon {
                anchors.centerIn: parent
                name: button.iconName
                size: 30
                color: "white"
            }
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: button.label
            color: "white"
            font.family: Theme.fontFamily
            font.pixelSize: Theme.type.subtitle
        }
    }
}
