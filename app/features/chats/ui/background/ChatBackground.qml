import QtQuick
import Veltro.Core
import Veltro.Chats

// The conversation backdrop, from the back: a vertical gradient from the chat background to
// the same colour darkened by 5 %, a soft white glow from the top edge, then the dots. The
// children are laid over it; the dots stay in place while they scroll.
Item {
    id: root
    objectName: "chat_background"
    default property alias content: inner.data

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.chat.background }
            GradientStop { position: 1; color: Qt.tint(Theme.chat.background, Qt.rgba(0, 0, 0, 0.05)) }
        }
    }
    RadialGlow {
        anchors.fill: parent
        radiusFactor: 0.9
        color: Qt.rgba(1, 1, 1, Theme.colors.dark ? 0.03 : 0.05)
    }
    DotPattern {
        objectName: "chat_background_dots"
        anchors.fill: parent
        color: Theme.chat.patternDot
    }
    Item {
        id: inner
        anchors.fill: parent
    }
}
