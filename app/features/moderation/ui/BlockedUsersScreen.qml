import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltro.Core
import Veltro.Media
import Veltro.Moderation

// The users the signed-in user blocked, each with a way to unblock them.
Rectangle {
    id: screen
    objectName: "blocked_users_screen"
    color: Theme.colors.surface

    BlockedUsersState { id: blockedList }

    TitleBar {
        id: bar
        title: "Заблокированные пользователи"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
    }

    Item {
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        Spinner {
            objectName: "blocked_loading"
            anchors.centerIn: parent
            visible: blockedList.status === "loading"
            size: 32
            stroke: 3
            color: Theme.colors.primary
        }

        ColumnLayout {
            objectName: "blocked_failed"
            anchors.centerIn: parent
            visible: blockedList.status === "failed"
            spacing: 16
            Text {
                Layout.alignment: Qt.AlignHCenter
                text: "Не удалось загрузить список"
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.type.bodyLarge
                color: Theme.colors.onSurfaceVariant
            }
            AppButton {
                objectName: "blocked_retry"
                Layout.alignment: Qt.AlignHCenter
                Layout.fillWidth: false
                Layout.preferredWidth: implicitWidth + 48
                text: "Повторить"
                onClicked: blockedList.retry()
            }
        }

        Text {
            objectName: "blocked_empty"
            anchors.centerIn: parent
            visible: blockedList.status === "empty"
            text: "Список пуст"
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.type.bodyLarge
            color: Theme.colors.onSurfaceVariant
        }

        ListView {
            objectName: "blocked_list"
            anchors.fill: parent
            visible: blockedList.status === "list"
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            model: blockedList.users
            delegate: Item {
                id: row
                required property var modelData
                objectName: "blocked_" + modelData.id
                width: ListView.view.width
                height: 72

                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 16
                    anchors.rightMargin: 8
                    spacing: 16
                    UserAvatar {
                        Layout.preferredWidth: 48
                        Layout.preferredHeight: 48
                        radiusPx: 24
                        name: row.modelData.displayName
                        seed: row.modelData.id
                        avatarKey: row.modelData.avatarKey
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Text {
                            Layout.fillWidth: true
                            text: row.modelData.displayName
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.type.titleMedium
                            font.weight: Font.Medium
                            color: Theme.colors.onSurface
                        }
                        Text {
                            Layout.fillWidth: true
                            text: "@" + row.modelData.username
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.type.bodyMedium
                            color: Theme.colors.onSurfaceVariant
                        }
                    }
                    TextAction {
                        objectName: "unblock_" + row.modelData.id
                        text: "Разблокировать"
                        implicitHeight: 40
                        leftPadding: 12
                        rightPadding: 12
                        onClicked: blockedList.unblock(row.modelData.id)
                    }
                }
            }
        }
    }
}
