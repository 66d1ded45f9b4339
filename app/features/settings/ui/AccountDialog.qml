import QtQuick
import QtQuick.Layouts
import Veltro

// A modal card over a scrim with a title, content, an error line and two actions. Not
// dismissable while `busy`.
Rectangle {
    id: root
    property string title
    property string error
    property bool busy: false
    property string confirmText
    property string confirmKey
    property bool destructive: false
    default property alias content: body.data
    signal confirmed()
    signal closed()

    color: "#80000000"
    MouseArea {
        anchors.fill: parent
        onClicked: if (!root.busy) root.closed()
    }
    Rectangle {
        id: card
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 400)
        height: column.implicitHeight + 48
        radius: 28
        color: Theme.colors.surfaceContainerHigh
        MouseArea { anchors.fill: parent }  // clicks on the card do not reach the scrim
        ColumnLayout {
            id: column
            x: 24; y: 24
            width: parent.width - 48
            spacing: 16
            Text {
                text: root.title
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: 22
                color: Theme.colors.onSurface
                Layout.fillWidth: true
            }
            ColumnLayout {
                id: body
                Layout.fillWidth: true
                spacing: 12
            }
            ErrorText {
                objectName: root.objectName + "_error"
                text: root.error
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Item { Layout.fillWidth: true }
                TextAction {
                    objectName: root.objectName + "_cancel"
                    text: "Отмена"
                    enabled: !root.busy
                    onClicked: root.closed()
                }
                AppButton {
                    objectName: root.confirmKey
                    Layout.fillWidth: false
                    implicitHeight: 40
                    text: root.confirmText
                    busy: root.busy
                    onClicked: root.confirmed()
                    background: Rectangle {
                        radius: 20
                        color: root.destructive ? Theme.colors.error : Theme.colors.primary
                    }
                }
            }
        }
    }
}
