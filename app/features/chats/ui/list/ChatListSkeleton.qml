import QtQuick
import Veltro.Core

// The pulsing stand-in for the chat list while it loads: `rowCount` rows shaped like chat
// tiles, in a list that does not scroll.
ListView {
    id: root
    objectName: "chats_skeleton"
    property int rowCount: 8
    readonly property color rowColor: Qt.rgba(Theme.colors.onSurface.r, Theme.colors.onSurface.g,
                                              Theme.colors.onSurface.b, 0.08)
    interactive: false
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    model: rowCount
    opacity: 0.45

    SequentialAnimation on opacity {
        loops: Animation.Infinite
        NumberAnimation { from: 0.45; to: 1.0; duration: 900; easing.type: Easing.InOutQuad }
        NumberAnimation { from: 1.0; to: 0.45; duration: 900; easing.type: Easing.InOutQuad }
    }

    delegate: Item {
        objectName: "chats_skeleton_row"
        width: ListView.view.width
        height: 72

        Rectangle {
            id: circle
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            width: 48
            height: 48
            radius: 24
            color: root.rowColor
        }
        Column {
            anchors.left: circle.right
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            Rectangle { width: 140; height: 12; radius: 6; color: root.rowColor }
            Rectangle { width: 220; height: 10; radius: 5; color: root.rowColor }
        }
    }
}
