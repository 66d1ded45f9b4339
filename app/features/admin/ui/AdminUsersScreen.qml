import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltro.Core
import Veltro.Admin

// The users: the search, the CSV, the table, and each user's action dialog.
Item {
    id: root
    objectName: "admin_users"

    AdminUsersState { id: users }

    RowLayout {
        id: top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 16
        spacing: 12
        AdminSearchField {
            objectName: "admin_users_search"
            Layout.fillWidth: true
            placeholderText: "Поиск по имени, @username или email"
            onEdited: text => users.search(text)
        }
        AppButton {
            objectName: "admin_users_csv"
            outlined: true
            Layout.fillWidth: false
            Layout.preferredWidth: implicitWidth + 40
            implicitHeight: 48
            text: "CSV"
            leading: Component { Icon { name: "download"; size: 20; color: Theme.colors.primary } }
            onClicked: users.exportCsv()
        }
    }

    Item {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: top.bottom
        anchors.topMargin: 12
        anchors.bottom: parent.bottom

        Spinner {
            objectName: "admin_loading"
            anchors.centerIn: parent
            visible: users.status === "loading"
            size: 32
            stroke: 3
            color: Theme.colors.primary
        }
        AdminErrorView {
            anchors.centerIn: parent
            visible: users.status === "failed"
            message: users.errorText
            onRetry: users.retry()
        }
        Text {
            objectName: "admin_users_empty"
            anchors.centerIn: parent
            visible: users.status === "empty"
            text: "Никого не найдено"
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.type.bodyLarge
            color: Theme.colors.onSurfaceVariant
        }
        AdminTable {
            id: table
            objectName: "admin_users_table"
            anchors.fill: parent
            visible: users.status === "content"
            minimumWidth: root.Window.window ? root.Window.window.width - 88 : 720
            columns: [{title: "Имя", width: 200}, {title: "@username", width: 150},
                      {title: "Email", width: 220}, {title: "Чатов", width: 80, numeric: true},
                      {title: "Статус", width: 110}, {title: "", width: 64}]
            model: users.users
            row: Item {
                id: row
                required property var modelData
                objectName: "admin_user_" + modelData.id
                width: table.rowWidth
                height: 52
                Row {
                    x: table.columnX(0) + 8
                    width: table.columnWidth(0) - 16
                    height: parent.height
                    spacing: 6
                    Text {
                        width: Math.min(implicitWidth, parent.width - (shield.visible ? 22 : 0))
                        height: parent.height
                        verticalAlignment: Text.AlignVCenter
                        text: row.modelData.name
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.type.titleSmall
                        font.weight: Font.Medium
                        color: Theme.colors.onSurface
                    }
                    Icon {
                        id: shield
                        objectName: "admin_user_shield_" + row.modelData.id
                        visible: row.modelData.isAdmin
                        anchors.verticalCenter: parent.verticalCenter
                        name: "shield"
                        size: 16
                        color: "#1E88E5"
                    }
                }
                AdminCell { grid: table; column: 1; text: "@" + row.modelData.username }
                AdminCell { grid: table; column: 2; text: row.modelData.email }
                AdminCell { grid: table; column: 3; text: row.modelData.chatCount }
                AdminCell {
                    objectName: "admin_user_status_" + row.modelData.id
                    grid: table
                    column: 4
                    text: row.modelData.statusText
                    color: row.modelData.status === "banned" ? Theme.colors.error
                         : row.modelData.status === "online" ? "#43A047" : Theme.colors.onSurfaceVariant
                }
                ClickArea {
                    objectName: "admin_user_more_" + row.modelData.id
                    text: "Ещё"
                    x: table.columnX(5) + 8
                    anchors.verticalCenter: parent.verticalCenter
                    width: 40
                    height: 40
                    focusRadius: 20
                    onClicked: userDialog.show(row.modelData)
                    contentItem: Icon { name: "more_vert" }
                }
                Divider {
                    anchors.bottom: parent.bottom
                    width: parent.width
                }
            }
        }
    }

    AdminUserDialog {
        id: userDialog
        onBan: user => users.ban(user.id)
        onUnban: user => users.unban(user.id)
        onSetAdmin: (user, value) => users.setAdmin(user.id, value)
        onDeleteUser: user => users.deleteUser(user.id)
    }
}
