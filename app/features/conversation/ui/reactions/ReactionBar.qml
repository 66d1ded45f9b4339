import QtQuick
import Veltro.Core
import Veltro.Conversation

// The six quick reactions on a raised pill, the user's current one marked; the message menu
// shows it as its first row. A pick only reports the emoji.
Item {
    id: bar
    objectName: "reaction_bar"
    property string current             // the user's reaction on the message, "" without one
    signal picked(string emoji)

    // The heart carries the emoji variation selector, as reactions are stored with it.
    readonly property var quickReactions: ["👍", "❤️", "🔥", "😂", "😮", "😢"]

    implicitWidth: pill.width
    implicitHeight: pill.height

    // A soft raised look: two widening shadows under the pill.
    Repeater {
        model: [{ grow: 2, dy: 2, alpha: 0.10 }, { grow: 1, dy: 1, alpha: 0.14 }]
        Rectangle {
            required property var modelData
            x: pill.x - modelData.grow
            y: pill.y + modelData.dy - modelData.grow + 1
            width: pill.width + 2 * modelData.grow
            height: pill.height + 2 * modelData.grow
            radius: height / 2
            color: Qt.rgba(0, 0, 0, Theme.dark ? modelData.alpha * 2 : modelData.alpha)
        }
    }
    Rectangle {
        id: pill
        width: row.implicitWidth + 12
        height: row.implicitHeight + 8
        radius: height / 2
        color: Theme.colors.surface

        Row {
            id: row
            anchors.centerIn: parent
            Repeater {
                model: bar.quickReactions
                delegate: Rectangle {
                    id: item
                    required property string modelData
                    readonly property bool selected: modelData === bar.current
                    objectName: "reaction_pick_" + modelData
                    width: 22 + 12
                    height: width
                    radius: width / 2
                    color: selected ? Qt.rgba(Theme.colors.primary.r, Theme.colors.primary.g, Theme.colors.primary.b, 0.18)
                         : pointer.containsMouse ? Qt.rgba(Theme.colors.onSurface.r, Theme.colors.onSurface.g, Theme.colors.onSurface.b, 0.08)
                         : "transparent"
                    scale: pointer.pressed ? 0.92 : pointer.containsMouse ? 1.15 : 1
                    Behavior on scale { NumberAnimation { duration: 120; easing.type: Easing.OutCubic } }

                    ReactionEmoji {
                        anchors.centerIn: parent
                        text: item.modelData
                        size: 22
                    }
                    MouseArea {
                        id: pointer
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: bar.picked(item.modelData)
                    }
                }
            }
        }
    }
}
