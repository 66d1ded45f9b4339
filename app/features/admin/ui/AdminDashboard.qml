import QtQuick
import QtQuick.Controls.Basic
import Veltro.Core
import Veltro.Admin

// The dashboard: nine statistic cards that flow and wrap; pulling the list down refreshes them.
Item {
    id: root
    objectName: "admin_dashboard"

    AdminDashboardState { id: dashboard }

    Spinner {
        objectName: "admin_loading"
        anchors.centerIn: parent
        visible: dashboard.status === "loading"
        size: 32
        stroke: 3
        color: Theme.colors.primary
    }

    AdminErrorView {
        anchors.centerIn: parent
        visible: dashboard.status === "failed"
        message: dashboard.errorText
        onRetry: dashboard.retry()
    }

    Flickable {
        id: list
        objectName: "admin_dashboard_list"
        anchors.fill: parent
        visible: dashboard.status === "content"
        contentHeight: cards.implicitHeight + 48
        boundsBehavior: Flickable.DragOverBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}
        onDragEnded: if (contentY < -64) dashboard.pullToRefresh()

        Spinner {
            objectName: "admin_pull_indicator"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 8
            visible: dashboard.refreshing
            size: 24
            color: Theme.colors.primary
        }

        Flow {
            id: cards
            x: 24
            y: 24 + (dashboard.refreshing ? 32 : 0)
            width: list.width - 48
            spacing: 16
            Repeater {
                model: dashboard.cards
                delegate: Rectangle {
                    id: card
                    required property var modelData
                    required property int index
                    objectName: "admin_card_" + index
                    width: 200
                    height: column.implicitHeight + 32
                    radius: 16
                    color: Theme.colors.surfaceContainer
                    border.width: 1
                    border.color: Theme.colors.outlineVariant
                    Column {
                        id: column
                        x: 16
                        y: 16
                        width: parent.width - 32
                        spacing: 8
                        Icon {
                            name: card.modelData.icon
                            size: 28
                            color: card.modelData.iconColor === "online" ? "#43A047" : Theme.colors.primary
                        }
                        Text {
                            objectName: "admin_card_value_" + card.index
                            width: parent.width
                            text: card.modelData.value
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.type.headlineMedium
                            font.weight: Font.Bold
                            color: Theme.colors.onSurface
                        }
                        Text {
                            width: parent.width
                            text: card.modelData.label
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.type.bodyMedium
                            color: Theme.colors.onSurfaceVariant
                        }
                    }
                }
            }
        }
    }
}
