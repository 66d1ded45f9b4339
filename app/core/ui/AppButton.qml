import QtQuick
import QtQuick.Layouts
import Veltro.Core

// The filled or outlined button of the forms: full width, at least 52 high, radius 14, label 16
// at weight 600; while `busy` it is disabled and shows a spinner in place of its label.
ClickArea {
    id: control
    property bool outlined: false
    property bool busy: false
    property Component leading: null

    enabled: !busy
    implicitHeight: 52
    Layout.fillWidth: true
    font.family: Theme.fontFamily
    font.pixelSize: 16
    font.weight: Font.DemiBold
    opacity: enabled || busy ? 1.0 : 0.5
    focusRadius: 14

    contentItem: Item {
        implicitWidth: label.implicitWidth
        implicitHeight: label.implicitHeight
        Spinner {
            anchors.centerIn: parent
            visible: control.busy
            size: 22
            color: control.outlined ? Theme.colors.primary : Theme.colors.onPrimary
        }
        Row {
            anchors.centerIn: parent
            spacing: 8
            visible: !control.busy
            Loader { sourceComponent: control.leading; anchors.verticalCenter: parent.verticalCenter }
            Text {
                id: label
                text: control.text
                textFormat: Text.PlainText
                font: control.font
                color: control.outlined ? Theme.colors.primary : Theme.colors.onPrimary
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
    background: Rectangle {
        radius: 14
        color: control.outlined ? "transparent" : Theme.colors.primary
        border.width: control.outlined ? 1 : 0
        border.color: Theme.colors.outline
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: control.outlined ? Theme.colors.primary : Theme.colors.onPrimary
            opacity: control.down ? 0.12 : control.hovered ? 0.08 : 0
        }
    }
}
