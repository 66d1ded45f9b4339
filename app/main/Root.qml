import QtQuick

// The root screen. Until the router arrives it shows a placeholder.
Rectangle {
    objectName: "app_root"
    anchors.fill: parent
    color: "#ffffff"

    Text {
        objectName: "placeholder_title"
        anchors.centerIn: parent
        text: "Lumora"
        textFormat: Text.PlainText
        font.pixelSize: 32
    }
}
