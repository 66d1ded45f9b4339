import QtQuick
import QtQuick.Layouts
import Veltro.Core
import Veltro.Media

// The members a mention being typed may mean, above the input row; a click picks one.
Rectangle {
    id: panel
    objectName: "mention_suggestions"
    // Each entry: id, username, displayName, avatarKey.
    property var users: []
    signal picked(int row)

    implicitHeight: Math.min(220, rows.contentHeight + 1)
    color: Theme.colors.surface

    Divider { width: parent.width }
    ListView {
        id: rows
        anchors.fill: parent
        anchors.topMargin: 1
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: panel.users
        delegate: ClickArea {
            id: row
            required property var modelData
            required property int index
            objectName: "mention_" + modelData.username
            width: rows.width
            height: 52
            onClicked: panel.picked(index)
            background: Rectangle {
                color: Theme.colors.onSurface
                opacity: row.pressed ? 0.08 : row.hovered ? 0.04 : 0
            }
            contentItem: RowLayout {
                spacing: 12
                UserAvatar {
                    Layout.leftMargin: 4
                    radiusPx: 16
                    name: row.modelData.displayName
                    seed: row.modelData.id
                    avatarKey: row.modelData.avatarKey
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0
                    Text {
                        text: row.modelData.displayName
                        textFormat: Text.PlainText
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.type.message
                        color: Theme.colors.onSurface
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                    Text {
                        text: "@" + row.modelData.username
                        textFormat: Text.PlainText
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.type.subtitle
                        color: Theme.colors.onSurfaceVariant
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                }
            }
        }
    }
}
