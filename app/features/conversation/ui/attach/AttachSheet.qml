import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltro.Core
import Veltro.Conversation

// A modal sheet from the bottom of the window with one row per choice; a row closes it with its
// word (`picked`), a dismissal with none. Each row: key, icon, title, subtitle (optional), word;
// a row with `divider` set is a thin line instead.
Popup {
    id: sheet
    property var rows: []
    property string picked
    readonly property Item area: T.Overlay.overlay

    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    parent: area
    width: area ? Math.min(area.width, 640) : 400
    x: area ? (area.width - width) / 2 : 0
    y: area ? area.height - height : 0
    height: Math.min(body.implicitHeight + topPadding + bottomPadding, area ? area.height : 800)
    padding: 0
    topPadding: 8
    bottomPadding: 8

    T.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.4) }
    enter: Transition { NumberAnimation { property: "y"; from: sheet.area ? sheet.area.height : 0; duration: 180; easing.type: Easing.OutCubic } }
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

    contentItem: ColumnLayout {
        id: body
        spacing: 0

        Rectangle {  // the drag handle: a downward drag closes the sheet
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 4
            Layout.bottomMargin: 8
            width: 32; height: 4; radius: 2
            color: Theme.colors.onSurfaceVariant
            opacity: 0.4
            DragHandler {
                target: null
                xAxis.enabled: false
                onActiveChanged: if (!active && translation.y > 48) sheet.close()
            }
        }
        Repeater {
            model: sheet.rows
            delegate: Loader {
                required property var modelData
                Layout.fillWidth: true
                sourceComponent: modelData.divider ? dividerRow : choiceRow
                Component {
                    id: dividerRow
                    Divider {}
                }
                Component {
                    id: choiceRow
                    AttachRow {
                        objectName: modelData.key || ""
                        iconName: modelData.icon
                        title: modelData.title
                        subtitle: modelData.subtitle || ""
                        onClicked: {
                            sheet.picked = modelData.word
                            sheet.close()
                        }
                    }
                }
            }
        }
    }
}
