import QtQuick
import QtQuick.Controls.Basic
import Veltro.Core

// A check box in the theme's colours: an outlined box in the on-surface-variant colour, filled
// with the primary colour and an on-primary tick when checked, the text in the on-surface colour.
CheckBox {
    id: control
    font.family: Theme.fontFamily
    font.pixelSize: Theme.type.bodyMedium
    // Bound, not left to the control: see ClickArea.
    Accessible.name: text
    Keys.onReturnPressed: { toggle(); toggled() }
    Keys.onEnterPressed: { toggle(); toggled() }

    indicator: Rectangle {
        implicitWidth: 18
        implicitHeight: 18
        x: control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        radius: 2
        color: control.checked ? Theme.colors.primary : "transparent"
        border.width: control.checked ? 0 : 2
        border.color: Theme.colors.onSurfaceVariant
        opacity: control.enabled ? 1 : 0.38
        Icon {
            anchors.centerIn: parent
            visible: control.checked
            name: "check"
            size: 16
            color: Theme.colors.onPrimary
        }
        FocusRing {
            objectName: control.objectName.length > 0 ? control.objectName + "_focus_ring" : ""
            visible: control.visualFocus
            cornerRadius: 2
        }
    }
    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        leftPadding: control.indicator.width + (control.text.length > 0 ? control.spacing : 0)
        verticalAlignment: Text.AlignVCenter
        font: control.font
        color: Theme.colors.onSurface
    }
}
