import QtQuick
import QtQuick.Layouts
import Veltro.Core

// The top bar: surface background, on-surface foreground, no elevation, title at the start, and
// a back button when the router can go back.
Rectangle {
    id: root
    property string title
    implicitHeight: 56
    color: Theme.colors.surface

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 4
        anchors.rightMargin: 16
        spacing: 4
        ClickArea {
            objectName: "back_button"
            text: "Назад"
            visible: Services.router.depth > 1
            Layout.preferredWidth: 48
            Layout.preferredHeight: 48
            focusRadius: 24
            focusMargin: 2
            onClicked: Services.router.pop()
            contentItem: Icon { name: "arrow_back"; color: Theme.colors.onSurface }
        }
        Text {
            text: root.title
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.type.titleLarge
            color: Theme.colors.onSurface
            Layout.fillWidth: true
            Layout.leftMargin: 12
            elide: Text.ElideRight
        }
    }
}
