import QtQuick
import Veltro.Core

// The play badge over a video's picture.
Rectangle {
    objectName: "media_play_badge"
    width: 52
    height: 52
    radius: 26
    color: Qt.rgba(0, 0, 0, 0.45)
    Icon {
        anchors.centerIn: parent
        name: "play_arrow"
        size: 34
        color: "white"
    }
}
