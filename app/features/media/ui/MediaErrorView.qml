import QtQuick
import Veltro.Core

// The tile shown where a picture could not be loaded. With `retryable` set a tap anywhere on it
// asks for the picture again (`retry`); otherwise it does not react.
Rectangle {
    id: tile
    objectName: "media_error_view"
    property bool retryable: false
    signal retry()

    radius: 18
    gradient: Gradient {
        GradientStop { position: 0; color: Theme.colors.surfaceContainerHighest }
        GradientStop { position: 1; color: Theme.colors.surfaceContainerHigh }
    }

    Column {
        anchors.centerIn: parent
        width: parent.width - 8
        spacing: 6
        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "broken_image"
            size: Math.min(32, Math.max(16, tile.height / 3))
            color: Theme.colors.onSurfaceVariant
        }
        Text {
            width: parent.width
            visible: tile.height >= 56
            text: "Не удалось загрузить"
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            font.pixelSize: Theme.type.bodySmall
            color: Theme.colors.onSurfaceVariant
        }
    }

    TapHandler {
        enabled: tile.retryable
        onTapped: tile.retry()
    }
    HoverHandler {
        enabled: tile.retryable
        cursorShape: Qt.PointingHandCursor
    }
}
