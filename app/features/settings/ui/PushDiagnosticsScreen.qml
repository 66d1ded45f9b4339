import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltro.Core
import Veltro.Settings

// What the push hook reports on this device, with a copy of it for support.
Rectangle {
    id: screen
    objectName: "push_diagnostics_screen"
    color: Theme.colors.surface
    signal back()

    PushDiagnosticsScreenState { id: state }

    RowLayout {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 56
        anchors.leftMargin: 4
        anchors.rightMargin: 8
        ClickArea {
            objectName: "push_diag_back"
            Layout.preferredWidth: 48
            Layout.preferredHeight: 48
            focusRadius: 24
            focusMargin: 2
            onClicked: screen.back()
            contentItem: Icon { name: "arrow_back"; color: Theme.colors.onSurface }
        }
        Text {
            text: "Диагностика уведомлений"
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.type.titleLarge
            color: Theme.colors.onSurface
            elide: Text.ElideRight
            Layout.fillWidth: true
            Layout.leftMargin: 12
        }
        ClickArea {
            id: refresh
            objectName: "push_diag_refresh"
            enabled: !state.loading
            Layout.preferredWidth: 48
            Layout.preferredHeight: 48
            focusRadius: 24
            focusMargin: 2
            onClicked: state.run()
            contentItem: Icon {
                name: "refresh"
                color: Theme.colors.onSurface
                opacity: refresh.enabled ? 1 : 0.4
            }
        }
    }
    Spinner {
        objectName: "push_diag_loading"
        anchors.centerIn: parent
        visible: state.loading && !state.hasReport
        color: Theme.colors.primary
        size: 36
    }
    Flickable {
        id: flick
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: state.hasReport
        contentHeight: rows.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ColumnLayout {
            id: rows
            x: 16; y: 16
            width: parent.width - 32
            spacing: 0
            Rectangle {
                objectName: "push_diag_progress"
                visible: state.loading
                Layout.fillWidth: true
                implicitHeight: 3
                color: Theme.colors.primary
            }
            Repeater {
                model: [
                    { key: "platform", label: "Платформа", value: state.platform, shown: true },
                    { key: "supported", label: "Push поддерживается", value: state.supported, shown: true },
                    { key: "permission", label: "Разрешение", value: state.permission, shown: true },
                    { key: "apns", label: "APNS-токен", value: state.apnsToken, shown: true },
                    { key: "fcm", label: "FCM-токен", value: state.fcmToken, shown: true },
                    { key: "error", label: "Ошибка", value: state.error, shown: state.hasError }
                ]
                delegate: ColumnLayout {
                    required property var modelData
                    visible: modelData.shown
                    objectName: "push_row_" + modelData.key
                    Layout.fillWidth: true
                    spacing: 0
                    Item { Layout.preferredHeight: 8 }
                    Text {
                        text: modelData.label
                        textFormat: Text.PlainText
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.type.titleSmall
                        font.weight: Font.DemiBold
                        color: Theme.colors.onSurface
                    }
                    Item { Layout.preferredHeight: 2 }
                    TextEdit {
                        objectName: "push_value_" + modelData.key
                        text: modelData.value
                        textFormat: TextEdit.PlainText
                        readOnly: true
                        selectByMouse: true
                        wrapMode: TextEdit.Wrap
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.type.bodyMedium
                        color: Theme.colors.onSurfaceVariant
                        Layout.fillWidth: true
                    }
                    Item { Layout.preferredHeight: 8 }
                    Divider {}
                }
            }
            Item { Layout.preferredHeight: 20 }
            AppButton {
                objectName: "push_diag_retry"
                text: "Повторить"
                enabled: !state.loading
                leading: Component { Icon { name: "refresh"; size: 20; color: Theme.colors.onPrimary } }
                onClicked: state.run()
            }
            Item { Layout.preferredHeight: 8 }
            AppButton {
                objectName: "push_diag_copy"
                outlined: true
                text: "Скопировать всё"
                enabled: state.hasReport
                leading: Component { Icon { name: "content_copy"; size: 20; color: Theme.colors.primary } }
                onClicked: state.copyAll()
            }
        }
    }
    FocusInView { flickable: flick }
}
