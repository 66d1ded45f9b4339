import QtQuick
import QtQuick.Layouts
import Veltro.Core

// Above the input row while a message is being edited, with its text as the edit found it.
Rectangle {
    id: bar
    objectName: "edit_bar"
    property string original
    signal cancelled()

    implicitHeight: 52
    color: Theme.colors.surface

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 4
        spacing: 10
        Icon {
            name: "edit"
            size: 22
            color: Theme.colors.primary
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 1
            Text {
                text: "Редактирование"
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.type.subtitle
                font.weight: Font.DemiBold
                color: Theme.colors.primary
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Text {
                objectName: "edit_preview"
                // The first line only: the bar shows one.
                text: bar.original.replace(/\n[\s\S]*$/, "")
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
            objectName: "edit_cancel"
            text: "Отменить"
            iconName: "close"
            onClicked: bar.cancelled()
        }
    }
}
