import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltro.Core
import Veltro.Conversation

// The hits of the in-chat search under the top bar: a thin bar while searching, nothing for a
// blank text, a strip when nothing matched, else the counter with the arrows and the hits.
Item {
    id: panel
    objectName: "message_search_panel"
    property var searchBar: null        // MessageSearchBar, whose search this shows
    readonly property var search: searchBar ? searchBar.search : null
    readonly property string mode: !search || (!search.loading && !search.hasQuery) ? ""
                                   : search.loading ? "loading"
                                   : search.results.length === 0 ? "empty" : "hits"

    implicitHeight: mode === "loading" ? 3
                  : mode === "empty" ? empty.implicitHeight
                  : mode === "hits" ? hits.height : 0
    clip: true
    // Above the message list, whose rows may be laid out past its top edge.
    z: 1

    ProgressBar {
        objectName: "message_search_progress"
        visible: panel.mode === "loading"
        indeterminate: true
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 3
        background: Rectangle { color: Theme.colors.surfaceContainerHighest }
        contentItem: Item {
            clip: true
            Rectangle {
                id: runner
                width: parent.width * 0.3
                height: parent.height
                color: Theme.colors.primary
                NumberAnimation on x {
                    running: panel.mode === "loading"
                    from: -runner.width
                    to: panel.width
                    duration: 1100
                    loops: Animation.Infinite
                }
            }
        }
    }

    Rectangle {
        id: empty
        objectName: "message_search_empty"
        visible: panel.mode === "empty"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        implicitHeight: 40
        color: Theme.colors.surface
        Text {
            anchors.centerIn: parent
            text: "Ничего не найдено"
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.type.bodyMedium
            color: Theme.colors.onSurfaceVariant
        }
    }

    Rectangle {
        id: hits
        objectName: "message_search_results"
        visible: panel.mode === "hits"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: Math.min(280, header.height + 1 + rows.contentHeight)
        color: Theme.colors.surface

        RowLayout {
            id: header
            anchors { left: parent.left; right: parent.right; top: parent.top }
            anchors.leftMargin: 16
            anchors.rightMargin: 4
            height: 40
            spacing: 0
            Text {
                objectName: "message_search_counter"
                text: panel.search ? panel.search.counter : ""
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.type.subtitle
                color: Theme.colors.onSurfaceVariant
                Layout.fillWidth: true
            }
            StepButton {
                objectName: "message_search_prev"
                iconName: "keyboard_arrow_up"
                tip: "Предыдущий"
                onClicked: panel.search.previous()
            }
            StepButton {
                objectName: "message_search_next"
                iconName: "keyboard_arrow_down"
                tip: "Следующий"
                onClicked: panel.search.next()
            }
        }
        Divider {
            id: divider
            anchors { left: parent.left; right: parent.right; top: header.bottom }
        }
        ListView {
            id: rows
            objectName: "message_search_list"
            anchors { left: parent.left; right: parent.right; top: divider.bottom; bottom: parent.bottom }
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: panel.search ? panel.search.results : []
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            delegate: ClickArea {
                id: hit
                required property int index
                required property var modelData
                readonly property bool selected: !!panel.search && index === panel.search.activeIndex
                objectName: "message_search_result_" + index
                text: modelData.title + ", " + modelData.preview + ", " + modelData.time
                width: ListView.view.width
                height: 56
                leftPadding: 16
                rightPadding: 16
                topPadding: 6
                bottomPadding: 6
                onClicked: panel.search.jumpTo(index)
                background: Rectangle {
                    color: hit.selected ? Theme.colors.secondaryContainer : Theme.colors.onSurface
                    opacity: hit.selected ? 1 : hit.pressed ? 0.12 : hit.hovered ? 0.06 : 0
                }
                contentItem: RowLayout {
                    spacing: 12
                    ColumnLayout {
                        spacing: 1
                        Layout.fillWidth: true
                        Text {
                            text: hit.modelData.title
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.type.subtitle
                            font.weight: Font.DemiBold
                            color: Theme.colors.primary
                            Layout.fillWidth: true
                        }
                        Text {
                            text: hit.modelData.preview
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.type.subtitle
                            color: Theme.colors.onSurface
                            Layout.fillWidth: true
                        }
                    }
                    Text {
                        text: hit.modelData.time
                        textFormat: Text.PlainText
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.type.labelSmall
                        color: Theme.colors.onSurfaceVariant
                        Layout.alignment: Qt.AlignTop
                    }
                }
            }
        }
        Divider { anchors { left: parent.left; right: parent.right; bottom: parent.bottom } }
    }

    component StepButton: ClickArea {
        property string iconName
        property string tip
        enabled: !!panel.search && panel.search.canStep
        Layout.preferredWidth: 36
        Layout.preferredHeight: 36
        padding: 6
        focusRadius: 18
        opacity: enabled ? 1 : 0.38
        text: tip
        ToolTip.visible: hovered
        ToolTip.text: tip
        ToolTip.delay: 600
        background: Rectangle {
            radius: width / 2
            color: Theme.colors.onSurface
            opacity: parent.pressed ? 0.12 : parent.hovered ? 0.08 : 0
        }
        contentItem: Icon { name: parent.iconName; color: Theme.colors.onSurface }
    }
}
