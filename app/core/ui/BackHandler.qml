import QtQuick

// The way back of the screen it fills, by Esc, Alt+Left, the Back key and the mouse's back
// button: the screen forwards its keys here (Keys.forwardTo), and it lies over the screen's
// controls taking the back button only, so every other press and the wheel pass through.
MouseArea {
    id: handler
    signal back()
    anchors.fill: parent
    z: 1000
    acceptedButtons: Qt.BackButton
    onClicked: handler.back()
    Keys.onPressed: event => {
        const altLeft = event.key === Qt.Key_Left && (event.modifiers & Qt.AltModifier)
        if (event.key === Qt.Key_Escape || event.key === Qt.Key_Back || altLeft) {
            event.accepted = true
            handler.back()
        }
    }
}
