import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltro.Core
import Veltro.Moderation

// Reports a user, a message or a chat to the moderators. Give the target, then open(): a modal
// sheet from the bottom asks for the reason and an optional comment. Tapping a reason closes it
// and sends the report; closing it any other way sends nothing. The result shows in the window's
// bottom bar.
Item {
    id: root
    property string targetType: "user"  // "user", "message" or "chat"
    property string targetUserId
    property string targetChatId
    property var targetMessageIds: []   // one report each (an album's photos)
    // Emitted once the sheet is closed and its request, if any, has ended.
    signal finished()

    width: 0
    height: 0

    function open() {
        const shown = sheetComponent.createObject(T.Overlay.overlay)
        shown.open()
        return shown
    }

    ReportSheetState {
        id: reporting
        targetType: root.targetType
        targetUserId: root.targetUserId
        targetChatId: root.targetChatId
        targetMessageIds: root.targetMessageIds
        onEnded: root.finished()
    }

    Component {
        id: sheetComponent
        Popup {
            id: sheet
            objectName: "report_sheet"
            property string picked

            modal: true
            focus: true
            closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
            width: parent ? Math.min(parent.width, 640) : 400
            x: parent ? (parent.width - width) / 2 : 0
            y: parent ? parent.height - height : 0
            height: Math.min(body.implicitHeight + topPadding + bottomPadding,
                             parent ? parent.height : 800)
            padding: 0
            topPadding: 8
            bottomPadding: 8

            onClosed: {
                const typed = comment.text
                sheet.destroy()
                if (picked.length > 0)
                    reporting.send(picked, typed)
                else
                    root.finished()
            }

            T.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.4) }
            enter: Transition { NumberAnimation { property: "y"; from: sheet.parent ? sheet.parent.height : 0; duration: 180; easing.type: Easing.OutCubic } }
            background: Rectangle {
                color: Theme.colors.surfaceContainer
                radius: 28
                Rectangle {  // square lower corners: the sheet stands on the window's edge
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    height: 28
                    color: parent.color
                }
            }

            contentItem: Flickable {
                contentHeight: body.implicitHeight
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                interactive: contentHeight > height

                ColumnLayout {
                    id: body
                    width: parent.width
                    spacing: 0

                    Rectangle {  // the drag handle: a downward drag closes the sheet
                        Layout.alignment: Qt.AlignHCenter
                        Layout.topMargin: 4
                        Layout.bottomMargin: 12
                        width: 32; height: 4; radius: 2
                        color: Theme.colors.onSurfaceVariant
                        opacity: 0.4
                        DragHandler {
                            target: null
                            xAxis.enabled: false
                            onActiveChanged: if (!active && translation.y > 48) sheet.close()
                        }
                    }
                    Text {
                        Layout.leftMargin: 24
                        Layout.rightMargin: 24
                        Layout.fillWidth: true
                        text: "Причина жалобы"
                        textFormat: Text.PlainText
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.type.panelTitle
                        font.weight: Font.DemiBold
                        color: Theme.colors.onSurface
                    }
                    AppTextArea {
                        id: comment
                        objectName: "report_comment"
                        Layout.leftMargin: 24
                        Layout.rightMargin: 24
                        Layout.topMargin: 12
                        Layout.bottomMargin: 8
                        label: "Комментарий (необязательно)"
                        outlined: true
                        maximumLines: 3
                        maximumLength: 1000
                    }
                    Repeater {
                        model: reporting.reasons
                        delegate: ClickArea {
                            id: row
                            required property var modelData
                            objectName: "report_reason_" + modelData.code
                            text: modelData.label
                            Layout.fillWidth: true
                            implicitHeight: 52
                            padding: 0
                            onClicked: {
                                sheet.picked = modelData.code
                                sheet.close()
                            }
                            contentItem: Text {
                                leftPadding: 24
                                rightPadding: 24
                                verticalAlignment: Text.AlignVCenter
                                text: row.text
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.type.bodyLarge
                                color: Theme.colors.onSurface
                            }
                            background: Rectangle {
                                color: row.hovered || row.pressed ? Theme.chat.hoverTint : "transparent"
                            }
                        }
                    }
                    Item { Layout.preferredHeight: 8 }
                }
            }
        }
    }
}
