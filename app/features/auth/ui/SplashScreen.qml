import QtQuick
import Veltro.Core

// Shown while start-up decides whether someone is signed in.
Rectangle {
    objectName: "splash_screen"
    color: Theme.colors.surface
    Column {
        anchors.centerIn: parent
        spacing: 32
        LogoTile { anchors.horizontalCenter: parent.horizontalCenter }
        Spinner {
            anchors.horizontalCenter: parent.horizontalCenter
            size: 20
            color: Theme.colors.onSurfaceVariant
        }
    }
}
