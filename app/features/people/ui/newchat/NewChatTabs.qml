import QtQuick
import QtQuick.Layouts
import Veltro.Core

// The three tabs of the new chat screen, the current one underlined in the primary colour.
Item {
    id: tabs
    property int current: 0
    signal selected(int index)
    implicitHeight: 48

    RowLayout {
        anchors.fill: parent
        spacing: 0
        Repeater {
            model: [{ key: "tab_dialog", label: "Диалог" }, { key: "tab_group", label: "Группа" },
                    { key: "tab_channel", label: "Канал" }]
            delegate: ClickArea {
                id: tab
                required property var modelData
                required property int index
                readonly property bool active: tabs.current === index
                objectName: modelData.key
                text: modelData.label
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.fillHeight: true
                focusMargin: 2
                onClicked: tabs.selected(index)
                background: Rectangle {
                    color: Theme.colors.onSurface
                    opacity: tab.down ? 0.10 : tab.hovered ? 0.05 : 0
                }
                contentItem: Text {
                    text: tab.text
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.type.rowTitle
                    font.weight: Font.Medium
                    color: tab.active ? Theme.colors.primary : Theme.colors.onSurfaceVariant
                }
                Rectangle {
                    visible: tab.active
                    anchors.bottom: parent.bottom
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(parent.width - 32, 96)
                    height: 3
                    radius: 1.5
                    color: Theme.colors.primary
                }
            }
        }
    }
    Divider {
        anchors.bottom: parent.bottom
        width: parent.width
    }
}
