import QtQuick
import Veltro.Core
import Veltro.Conversation

// The composer's part of the chat screen: the edit or reply bar, the mention suggestions and
// the input row. Stand-in until the composer arrives.
Item {
    id: area
    objectName: "composer_area"
    property var screenState: null      // ChatScreenState
    property bool wide: false

    signal attachRequested()

    // The message menu's reply and edit.
    function startReply(message) {}
    function startEdit(message) {}
    function focusInput() {}
    // Saves the draft at once (the screen is closing).
    function flushDraft() {}

    implicitHeight: 56
    Rectangle {
        anchors.fill: parent
        color: Theme.colors.surface
        Rectangle {
            width: parent.width
            height: 1
            color: Theme.colors.outlineVariant
        }
    }
}
