import QtQuick
import QtQuick.Controls.Basic

// A control that acts as a button for the mouse and the keyboard: a click, Space, Enter or Return
// emits `clicked`; Tab reaches it, and the focus ring shows while the keyboard focus is on it
// (outside the control, or inside it by `focusMargin` where the control fills the width).
// Its `text` is what a screen reader calls it, also for a control that shows only an icon (whose
// content does not draw the text): set it to the label or the tooltip.
Button {
    id: control
    property real focusRadius: 0
    property real focusMargin: -3

    hoverEnabled: enabled  // a disabled control shows no hover
    // Bound, not left to the control: Qt names a button from its text only while a screen reader
    // is already on when the button is made, and one turned on later found it nameless.
    Accessible.name: text
    background: null
    Keys.onReturnPressed: if (enabled) clicked()
    Keys.onEnterPressed: if (enabled) clicked()
    HoverHandler { cursorShape: control.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor }
    FocusRing {
        objectName: control.objectName.length > 0 ? control.objectName + "_focus_ring" : ""
        visible: control.visualFocus
        cornerRadius: control.focusRadius
        margin: control.focusMargin
    }
}
