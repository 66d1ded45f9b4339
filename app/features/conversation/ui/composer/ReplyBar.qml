import QtQuick
import QtQuick.Layouts
import Veltro.Core

// Above the input row while the next message answers another: who wrote it and what it says.
Rectangle {
    id: bar
    objectName: "reply_bar"
    property string sender
    property string preview
    signal cancelled()

    implicitHeight: 52
    color: Theme.colors.surface

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 4
        spacing: 10
        Rectangle {
            Layout.preferredWidth: 3
            Layout.preferredHeight: 36
            radius: 1.5
            color: Theme.colors.primary
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 1
            Text {
                objectName: "reply_sender"
                text: bar.sender
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.type.subtitle
                font.weight: Font.DemiBold
                color: Theme.colors.primary
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Text {
                objectName: "reply_preview"
                text: bar.preview
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.type.subtitle
                color: Theme.colors.onSurfaceVariant
                maximumLineCount: 1
                wrapMode: Text.NoWrap
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }
        ComposerButton {
            objectName: "reply_cancel"
            text: "Отменить"
            iconName: "close"
            onClicked: bar.cancelled()
        }
    }
}
