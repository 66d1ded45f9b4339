import QtQuick
import QtQuick.Layouts
import Veltro.Core
import Veltro.Conversation

// In place of the input row while a voice message records: discard, a red dot, the time so
// far, "Запись…" and send. It draws and reports; the recording state decides.
Rectangle {
    id: bar
    objectName: "voice_recording_bar"
    property string elapsed: "0:00"

    signal cancelRequested()
    signal sendRequested()

    // As tall as the input row it stands in for.
    implicitHeight: 60
    color: Theme.colors.surface

    Divider { width: parent.width }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 6
        anchors.rightMargin: 6
        anchors.topMargin: 8
        anchors.bottomMargin: 8
        spacing: 8

        ComposerButton {
            objectName: "voice_cancel"
            iconName: "delete"
            iconColor: Theme.colors.error
            tooltip: "Отменить"
            onClicked: bar.cancelRequested()
        }
        Rectangle {
            objectName: "voice_dot"
            Layout.preferredWidth: 10
            Layout.preferredHeight: 10
            radius: 5
            color: "#E53935"
        }
        Text {
            objectName: "voice_elapsed"
            text: bar.elapsed
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.type.bodyLarge
            color: Theme.colors.onSurface
        }
        Item { Layout.fillWidth: true }
        Text {
            objectName: "voice_hint"
            text: "Запись…"
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.type.bodyMedium
            color: Theme.colors.onSurfaceVariant
        }
        ComposerButton {
            objectName: "voice_send"
            iconName: "send"
            iconColor: Theme.colors.onPrimary
            fill: Theme.colors.primary
            tooltip: "Отправить"
            onClicked: bar.sendRequested()
        }
    }
}
