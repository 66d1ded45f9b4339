import QtQuick
import QtQuick.Layouts
import Veltro.Core

// The failure view of the panel's sections: centred, an error icon, the message and "Повторить".
ColumnLayout {
    id: root
    property string message
    signal retry()

    spacing: 12
    Icon {
        Layout.alignment: Qt.AlignHCenter
        name: "error_outline"
        size: 40
        color: Theme.colors.error
    }
    Text {
        objectName: "admin_error_text"
        Layout.alignment: Qt.AlignHCenter
        Layout.maximumWidth: 480
        text: root.message
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        font.family: Theme.fontFamily
        font.pixelSize: Theme.type.message
        color: Theme.colors.onSurface
    }
    AppButton {
        objectName: "admin_retry"
        Layout.alignment: Qt.AlignHCenter
        Layout.fillWidth: false
        Layout.preferredWidth: implicitWidth + 48
        implicitHeight: 44
        text: "Повторить"
        onClicked: root.retry()
    }
}
