import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltro.Core
import Veltro.People

// The frame of an information screen: the top bar with its title and, below it by the state of
// the chat, a spinner, "Не удалось загрузить", the not-found text or the scrolling content.
Rectangle {
    id: frame
    property string title
    property string status  // as ChatInfoState.status
    property string missingText
    default property alias content: column.data
    // The sheets and dialogs of the screen, above its content.
    property alias overlays: overlayHost.data
    color: Theme.colors.surface

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        TitleBar {
            title: frame.title
            Layout.fillWidth: true
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Spinner {
                objectName: "info_loading"
                visible: frame.status === "loading"
                anchors.centerIn: parent
                size: 32
                color: Theme.colors.primary
            }
            Text {
                objectName: "info_message"
                visible: frame.status === "error" || frame.status === "missing"
                anchors.centerIn: parent
                text: frame.status === "error" ? "Не удалось загрузить" : frame.missingText
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.type.message
                color: Theme.colors.onSurfaceVariant
            }
            Flickable {
                objectName: "info_content"
                visible: frame.status === "ready"
                anchors.fill: parent
                contentWidth: width
                contentHeight: column.implicitHeight + 32
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                ScrollBar.vertical: ScrollBar {}
                ColumnLayout {
                    id: column
                    // Narrow enough to read on a wide window.
                    width: Math.min(parent.width, 640)
                    x: (parent.width - width) / 2
                    y: 16
                    spacing: 8
                }
            }
        }
    }
    Item {
        id: overlayHost
        anchors.fill: parent
    }
}
