import QtQuick
import QtQuick.Layouts
import Veltro.Core

// One row of what the server found: an avatar, a title line, a subtitle and, while the opening
// runs, a spinner at the end.
ClickArea {
    id: tile
    text: title
    property string avatarName
    property string avatarSeed
    property string title
    property string subtitle
    property bool showsChannelMark: false
    property bool busy: false
    property int spinnerSize: 18

    implicitHeight: 64
    focusMargin: 2
    background: Rectangle {
        color: Theme.colors.onSurface
        opacity: tile.down ? 0.10 : tile.hovered ? 0.05 : 0
    }
    contentItem: RowLayout {
        spacing: 12
        InitialsAvatar {
            Layout.leftMargin: 16
            name: tile.avatarName
            colorSeed: tile.avatarSeed
            radiusPx: 24
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            RowLayout {
                spacing: 4
                Layout.fillWidth: true
                Icon {
                    visible: tile.showsChannelMark
                    name: "campaign"
                    size: 16
                }
                Text {
                    Layout.fillWidth: true
                    text: tile.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.type.titleMedium
                    font.weight: Font.Medium
                    color: Theme.colors.onSurface
                }
            }
            Text {
                Layout.fillWidth: true
                text: tile.subtitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: Theme.fontFamily
                font.pixelSize: Theme.type.bodyMedium
                color: Theme.colors.onSurfaceVariant
            }
        }
        Spinner {
            Layout.rightMargin: 16
            visible: tile.busy
            size: tile.spinnerSize
            color: Theme.colors.primary
        }
    }
}
