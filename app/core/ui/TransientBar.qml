import QtQuick
import Veltro.Core

// The window's bottom bar for short messages; they come one after another from Services.messages.
Rectangle {
    id: bar
    objectName: "transient_bar"
    visible: Services.messages.showing
    anchors.horizontalCenter: parent.horizontalCenter
    anchors.bottom: parent.bottom
    anchors.bottomMargin: 24
    width: Math.min(parent.width - 32, Math.max(240, message.implicitWidth + 32))
    height: message.implicitHeight + 28
    radius: 12
    color: Theme.colors.inverseSurface
    z: 1000

    Text {
        id: message
        objectName: "transient_bar_text"
        anchors.fill: parent
        anchors.margins: 14
        text: Services.messages.current
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.family: Theme.fontFamily
        font.pixelSize: Theme.type.bodyMedium
        color: Theme.colors.inverseOnSurface
    }
    MouseArea { anchors.fill: parent; onClicked: Services.messages.dismiss() }
}
