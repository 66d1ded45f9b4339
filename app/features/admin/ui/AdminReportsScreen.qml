import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltro.Core
import Veltro.Admin

// The open reports, one card each, with their three resolutions (asked nothing).
Item {
    id: root
    objectName: "admin_reports"

    AdminReportsState { id: reports }

    Spinner {
        objectName: "admin_loading"
        anchors.centerIn: parent
        visible: reports.status === "loading"
        size: 32
        stroke: 3
        color: Theme.colors.primary
    }
    AdminErrorView {
        anchors.centerIn: parent
        visible: reports.status === "failed"
        message: reports.errorText
        onRetry: reports.retry()
    }
    Text {
        objectName: "admin_reports_empty"
        anchors.centerIn: parent
        visible: reports.status === "empty"
        text: "Открытых жалоб нет"
        textFormat: Text.PlainText
        font.family: Theme.fontFamily
        font.pixelSize: Theme.type.bodyLarge
        color: Theme.colors.onSurfaceVariant
    }

    ListView {
        id: list
        objectName: "admin_reports_list"
        anchors.fill: parent
        anchors.margins: 16
        visible: reports.status === "content"
        spacing: 12
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        model: reports.reports
        delegate: Rectangle {
            id: card
            required property var modelData
            objectName: "admin_report_" + modelData.id
            width: ListView.view.width
            height: body.implicitHeight + 32
            radius: 16
            color: Theme.colors.surfaceContainerLow
            border.width: 1
            border.color: Theme.colors.outlineVariant

            ColumnLayout {
                id: body
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 8
                RowLayout {
                    // A narrow card puts the time under the chips.
                    readonly property bool roomy: body.width >= chips.implicitWidth + time.implicitWidth + 16
                    id: head
                    Layout.fillWidth: true
                    spacing: 8
                    Row {
                        id: chips
                        spacing: 8
                        AdminChip { text: card.modelData.targetText }
                        AdminChip {
                            text: card.modelData.reasonText
                            color: Theme.colors.errorContainer
                            textColor: Theme.colors.onErrorContainer
                        }
                    }
                    Item { Layout.fillWidth: true }
                    Text {
                        id: time
                        visible: head.roomy && card.modelData.createdText.length > 0
                        text: card.modelData.createdText
                        textFormat: Text.PlainText
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.type.bodySmall
                        color: Theme.colors.onSurfaceVariant
                    }
                }
                Text {
                    visible: !head.roomy && card.modelData.createdText.length > 0
                    text: card.modelData.createdText
                    textFormat: Text.PlainText
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.type.bodySmall
                    color: Theme.colors.onSurfaceVariant
                }
                Text {
                    Layout.fillWidth: true
                    text: card.modelData.reporterLine
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.type.rowTitle
                    font.weight: Font.DemiBold
                    color: Theme.colors.onSurface
                }
                Text {
                    Layout.fillWidth: true
                    text: card.modelData.targetLine
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.type.bodyMedium
                    color: Theme.colors.onSurfaceVariant
                }
                Rectangle {
                    visible: card.modelData.messageText.length > 0
                    Layout.fillWidth: true
                    implicitHeight: quoted.implicitHeight + 20
                    radius: 10
                    color: Theme.colors.surfaceContainerHighest
                    Text {
                        id: quoted
                        x: 12
                        y: 10
                        width: parent.width - 24
                        text: card.modelData.messageText
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        maximumLineCount: 6
                        elide: Text.ElideRight
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.type.bodyMedium
                        color: Theme.colors.onSurface
                    }
                }
                Text {
                    visible: card.modelData.comment.length > 0
                    Layout.fillWidth: true
                    text: "Комментарий: " + card.modelData.comment
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.type.bodyMedium
                    font.italic: true
                    color: Theme.colors.onSurface
                }
                Flow {
                    Layout.preferredWidth: body.width
                    Layout.topMargin: 4
                    spacing: 8
                    AppButton {
                        objectName: "report_dismiss_" + card.modelData.id
                        outlined: true
                        Layout.fillWidth: false
                        width: implicitWidth + 32
                        implicitHeight: 40
                        text: "Отклонить"
                        onClicked: reports.resolve(card.modelData.id, "dismiss")
                    }
                    AppButton {
                        id: deleteContent
                        objectName: "report_delete_" + card.modelData.id
                        Layout.fillWidth: false
                        width: implicitWidth + 32
                        implicitHeight: 40
                        text: "Удалить контент"
                        tint: Theme.colors.onSecondaryContainer
                        outlined: true  // tonal: the label in the container's colour on its fill
                        background: Rectangle {
                            radius: 14
                            color: Theme.colors.secondaryContainer
                            opacity: deleteContent.down ? 0.8 : 1
                        }
                        onClicked: reports.resolve(card.modelData.id, "delete")
                    }
                    AppButton {
                        id: ban
                        objectName: "report_ban_" + card.modelData.id
                        Layout.fillWidth: false
                        width: implicitWidth + 32
                        implicitHeight: 40
                        text: "Удалить и забанить"
                        background: Rectangle {
                            radius: 14
                            color: Theme.colors.error
                            opacity: ban.down ? 0.8 : 1
                        }
                        onClicked: reports.resolve(card.modelData.id, "delete_and_ban")
                    }
                }
            }
        }
    }
}
