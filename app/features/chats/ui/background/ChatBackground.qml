import QtQuick
import Veltro.Core
import Veltro.Chats

// The conversation backdrop (gradient, glow from the top edge, dots) with the children laid over
// it; the dots stay in place while they scroll.
Item {
    id: root
    objectName: "chat_background"
    default property alias content: inner.data

    ChatBackdrop {
        objectName: "chat_backdrop"
        anchors.fill: parent
        color: Theme.chat.background
        glowColor: Qt.rgba(1, 1, 1, Theme.colors.dark ? 0.03 : 0.05)
        dotColor: Theme.chat.patternDot
    }
    Item {
        id: inner
        anchors.fill: parent
    }
}
