import QtQuick
import QtQuick.Controls.Basic
import Veltro.Core

// A table of the panel: a header row and one row per entry, scrolling both ways, at least as
// wide as the section, `minimumWidth` and its columns. `columns`: each {title, width, numeric}; the last column takes what is
// left. The row delegate lays its cells out by `columnX` and `columnWidth`.
Flickable {
    id: table
    property var columns: []
    property var model
    property Component row
    readonly property real rowWidth: Math.max(width, minimumWidth, columnsWidth)
    readonly property real columnsWidth: {
        let sum = 32
        for (let c = 0; c < columns.length; ++c) sum += columns[c].width
        return sum
    }
    property real minimumWidth: 720

    function columnX(i) {
        let x = 16
        for (let c = 0; c < i; ++c) x += columnWidth(c)
        return x
    }
    function columnWidth(i) {
        if (i < columns.length - 1) return columns[i].width
        let used = 32
        for (let c = 0; c < columns.length - 1; ++c) used += columns[c].width
        return Math.max(columns[i].width, rowWidth - used)
    }

    contentWidth: rowWidth
    contentHeight: header.height + rows.height
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}
    ScrollBar.horizontal: ScrollBar {}

    Rectangle {
        id: header
        width: table.rowWidth
        height: 44
        color: Theme.colors.surfaceContainerLow
        Repeater {
            model: table.columns
            delegate: Text {
                required property var modelData
                required property int index
                x: table.columnX(index) + 8
                width: table.columnWidth(index) - 16
                height: header.height
                verticalAlignment: Text.AlignVCenter
                horizontalAlignment: modelData.numeric ? Text.AlignRight : Text.AlignLeft
                text: modelData.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: Theme.fontFamily
                font.pixelSize: Theme.type.subtitle
                font.weight: Font.DemiBold
                color: Theme.colors.onSurfaceVariant
            }
        }
        Divider {
            anchors.bottom: parent.bottom
            width: parent.width
        }
    }
    Column {
        id: rows
        y: header.height
        width: table.rowWidth
        Repeater {
            model: table.model
            delegate: table.row
        }
    }
}
