import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Layouts
import Veltro.Core
import Veltro.Admin

// A chat's members, fetched when the dialog opens, with their roles; one button, "Закрыть".
Popup {
    id: root
    objectName: "admin_members_dialog"
    property var chat: ({})

    function show(entry) {
        chat = entry
        open()
    }

    anchors.centerIn: T.Overlay.overlay
    width: Math.min((T.Overlay.overlay ? T.Overlay.overlay.width : 448) - 48, 448)
    padding: 24
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    T.Overlay.modal: Rectangle { color: "#80000000" }
    background: Rectangle { radius: 28; color: Theme.colors.surfaceContainerHigh }

    contentItem: ColumnLayout {
        spacing: 12
        Text {
            objectName: "admin_members_title"
            Layout.fillWidth: true
            text: root.chat.dialogTitle || ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.type.heading
            color: Theme.colors.onSurface
        }
        Loader {
            Layout.fillWidth: true
            Layout.preferredWidth: 400
            active: root.visible
            sourceComponent: membersView
        }
        TextAction {
            objectName: "admin_members_close"
            Layout.alignment: Qt.AlignRight
            text: "Закрыть"
            onClicked: root.close()
        }
    }

    Component {
        id: membersView
        ColumnLayout {
            spacing: 8
            AdminChatMembersState { id: detail; chatId: root.chat.id || "" }
            Item {
                Layout.fillWidth: true
                Layout.preferredHeight: 120
                visible: detail.status === "loading"
                Spinner { anchors.centerIn: parent; size: 28; color: Theme.colors.primary }
            }
            Text {
                objectName: "admin_members_state"
                Layout.fillWidth: true
                visible: detail.status !== "loading"
                text: detail.status === "failed" ? detail.errorMessage
                    : detail.status === "empty" ? "Участников нет"
                    : "Участников: " + detail.members.length
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: Theme.type.bodyMedium
                color: detail.status === "failed" ? Theme.colors.error : Theme.colors.onSurfaceVariant
            }
            ListView {
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(contentHeight, 360)
                visible: detail.status === "list"
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: detail.members
                delegate: RowLayout {
                    id: member
                    required property var modelData
                    objectName: "admin_member_" + modelData.id
                    width: ListView.view.width
                    height: 52
                    spacing: 12
                    Rectangle {
                        Layout.preferredWidth: 32
                        Layout.preferredHeight: 32
                        radius: 16
                        color: Theme.colors.primaryContainer
                        Text {
                            objectName: "admin_member_initial_" + member.modelData.id
                            anchors.centerIn: parent
                            text: member.modelData.initial
                            textFormat: Text.PlainText
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.type.titleSmall
                            font.weight: Font.DemiBold
                            color: Theme.colors.onPrimaryContainer
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        Text {
                            Layout.fillWidth: true
                            text: member.modelData.name
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.type.message
                            color: Theme.colors.onSurface
                        }
                        Text {
                            Layout.fillWidth: true
                            text: "@" + member.modelData.username
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.type.subtitle
                            color: Theme.colors.onSurfaceVariant
                        }
                    }
                    AdminChip {
                        visible: member.modelData.roleText.length > 0
                        text: member.modelData.roleText
                    }
                }
            }
        }
    }
}
