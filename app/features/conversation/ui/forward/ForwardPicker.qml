import QtQuick
import Veltro.Core
import Veltro.Conversation

// The sheet in which the user picks the chat to forward to. Stand-in until the picker arrives:
// it answers nothing.
Item {
    id: picker
    signal picked(string chatId)
    signal dismissed()

    function show() { dismissed() }
}
