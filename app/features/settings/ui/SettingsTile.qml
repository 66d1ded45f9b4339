import QtQuick
import QtQuick.Layouts
import Veltro.Core

// A dense list tile: a leading glyph, the title, an optional one-line subtitle and a trailing
// chevron or mark; `danger` paints the glyph and title in the error colour.
ClickArea {
    id: root
    property string title
    property string subtitle
    property string glyph
    property string trailing: ""
    property bool danger: false
    property bool strongTitle: false
    property alias leadingItem: leadingSlot.data
    Layout.fillWidth: true
    implicitHeight: Math.max(48, column.implicitHeight + 16)
    padding: 0
    leftPadding: 16
    rightPadding: 16
    focusRadius: 10
    focusMargin: 2

    background: Rectangle {
        color: Theme.colors.onSurface
        opacity: root.down ? 0.1 : root.hovered ? 0.05 : 0
    }
    contentItem: RowLayout {
        spacing: 16
        Item {
            id: leadingSlot
            Layout.preferredWidth: root.glyph.length > 0 ? 24 : childrenRect.width
            Layout.preferredHeight: root.glyph.length > 0 ? 24 : childrenRect.height
            Text {
                visible: root.glyph.length > 0
                anchors.centerIn: parent
                text: root.glyph
                textFormat: Text.PlainText
                font.pixelSize: 20
                color: root.danger ? Theme.colors.error : Theme.colors.onSurfaceVariant
            }
        }
        ColumnLayout {
            id: column
            Layout.fillWidth: true
            spacing: 2
            Text {
                text: root.title
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: 15
                font.weight: root.strongTitle ? Font.DemiBold : Font.Normal
                color: root.danger ? Theme.colors.error : Theme.colors.onSurface
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Text {
                objectName: root.objectName.length > 0 ? root.objectName + "_subtitle" : ""
                visible: root.subtitle.length > 0
                text: root.subtitle
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: 13
                color: Theme.colors.onSurfaceVariant
                elide: Text.ElideRight
                maximumLineCount: 1
                Layout.fillWidth: true
            }
        }
        Text {
            visible: root.trailing.length > 0
            text: root.trailing
            textFormat: Text.PlainText
            font.pixelSize: root.trailing === "›" ? 22 : 16
            color: Theme.colors.onSurfaceVariant
        }
    }
}
