import QtQuick
import QtQuick.Layouts
import Veltro.Core

// The filled or outlined button of the forms: full width, at least 52 high, radius 14, label 16
// at weight 600, an optional leading icon. While `busy` it is disabled and shows a spinner of
// `spinnerSize` in place of its icon, or of its label when it has none. An outlined button draws
// its label and icon in `tint`.
ClickArea {
    id: control
    property bool outlined: false
    property bool busy: false
    property Component leading: null
    property int spinnerSize: 22
    property color tint: Theme.colors.primary
    readonly property color foreground: outlined ? tint : Theme.colors.onPrimary

    enabled: !busy
    implicitHeight: 52
    Layout.fillWidth: true
    font.family: Theme.fontFamily
    font.pixelSize: Theme.type.titleMedium
    font.weight: Font.DemiBold
    opacity: enabled || busy ? 1.0 : 0.5
    focusRadius: 14

    contentItem: Item {
        implicitWidth: label.implicitWidth
        implicitHeight: label.implicitHeight
        Component {
            id: spinner
            Spinner { size: control.spinnerSize; color: control.foreground }
        }
        Loader {
            anchors.centerIn: parent
            active: control.busy && control.leading === null
            sourceComponent: spinner
        }
        Row {
            anchors.centerIn: parent
            spacing: 8
            visible: !control.busy || control.leading !== null
            Loader {
                sourceComponent: control.busy ? spinner : control.leading
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                id: label
                text: control.text
                textFormat: Text.PlainText
                font: control.font
                color: control.foreground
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
            color: control.foreground
            opacity: control.down ? 0.12 : control.hovered ? 0.08 : 0
        }
    }
}
