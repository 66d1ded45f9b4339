import QtQuick
import Veltro.Core

// A thin indeterminate progress bar, shown while a creation runs.
Item {
    id: bar
    property bool running: false
    objectName: "new_chat_busy_bar"
    visible: running
    implicitHeight: running ? 3 : 0
    clip: true

    Rectangle {
        anchors.fill: parent
        color: Theme.colors.secondaryContainer
    }
    Rectangle {
        id: runner
        width: bar.width * 0.3
        height: bar.height
        color: Theme.colors.primary
        NumberAnimation on x {
            running: bar.running && bar.visible
            from: -runner.width
            to: bar.width
            duration: 1200
            loops: Animation.Infinite
        }
    }
}
