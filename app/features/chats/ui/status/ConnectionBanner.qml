import QtQuick
import Veltro.Core
import Veltro.Chats

// The thin "Подключение…" bar across the top of a screen while the connection has been missing
// for a while; it takes no space otherwise.
Rectangle {
    id: root
    objectName: "connection_banner_box"
    implicitHeight: state.shown ? row.implicitHeight + 12 : 0
    visible: state.shown
    color: Theme.colors.secondaryContainer

    ConnectionBannerState { id: state }

    Row {
        id: row
        objectName: "connection_banner"
        anchors.centerIn: parent
        spacing: 8
        Spinner {
            anchors.verticalCenter: parent.verticalCenter
            size: 12
            stroke: 2
            color: Theme.colors.onSecondaryContainer
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "Подключение…"
            textFormat: Text.PlainText
            color: Theme.colors.onSecondaryContainer
            font.family: Theme.fontFamily
            font.pixelSize: Theme.type.subtitle
        }
    }
}
