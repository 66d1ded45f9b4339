import QtQuick
import QtQuick.Controls.Basic
import Veltro.Core
import Veltro.Conversation

// The body of a location message: a small map centred on the point with its pin, the pill that
// opens the web map, and for a live share the badge with the time left and, on the sharer's
// running share, the stop button. The map takes no pointer gestures: a tap opens the web map.
Item {
    id: content
    objectName: "location_bubble_content"
    property var message                // MessageRecord of kind location
    property bool isMine: false
    property color bubbleColor          // the bubble's own colour, behind the rounded corners

    implicitWidth: 240
    implicitHeight: st.hasLocation ? column.implicitHeight : 0
    width: implicitWidth

    LocationBubbleState {
        id: st
        message: content.message
        isMine: content.isMine
        onScreen: content.visible && content.Window.window !== null
    }

    Column {
        id: column
        visible: st.hasLocation
        spacing: 4

        Item {
            id: preview
            objectName: "location_preview"
            width: 240
            height: 160
            clip: true

            Rectangle {
                anchors.fill: parent
                color: "#e3e3e3"
            }
            Repeater {
                model: st.tiles
                Image {
                    objectName: "location_tile"
                    required property var modelData
                    x: modelData.x
                    y: modelData.y
                    width: 256
                    height: 256
                    sourceSize: Qt.size(256, 256)
                    asynchronous: true
                    source: modelData.source
                }
            }
            Icon {
                objectName: st.liveActive ? "location_pin_live" : "location_pin"
                // The pin's foot stands on the point, which is the preview's centre.
                x: (preview.width - 40) / 2
                y: preview.height / 2 - 40
                width: 40
                height: 40
                name: "location_on"
                size: 40
                color: st.liveActive ? "#2e7d32" : "#d32f2f"
            }
            Rectangle {
                objectName: "location_live_badge"
                visible: st.live
                x: 6
                y: 6
                radius: 8
                width: badgeRow.implicitWidth + 16
                height: badgeRow.implicitHeight + 6
                color: st.liveActive ? "#d32f2f" : Qt.rgba(0, 0, 0, 0.54)
                Row {
                    id: badgeRow
                    anchors.centerIn: parent
                    spacing: 4
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: st.liveActive ? "circle" : "location_off"
                        size: 10
                        color: "white"
                    }
                    Text {
                        objectName: "location_live_text"
                        text: st.badgeText
                        color: "white"
                        font.pointSize: Theme.type.mediaCaptionPoints
                    }
                }
            }
            Rectangle {
                objectName: "location_open_pill"
                x: 6
                y: preview.height - 6 - height
                radius: 8
                width: pillText.implicitWidth + 16
                height: pillText.implicitHeight + 6
                color: Qt.rgba(0, 0, 0, 0.54)
                Text {
                    id: pillText
                    anchors.centerIn: parent
                    text: "Открыть в Яндекс.Картах"
                    color: "white"
                    font.pointSize: Theme.type.mediaCaptionPoints
                }
            }
            FilledBox {
                anchors.fill: parent
                inverted: true
                radius: 12
                color: content.bubbleColor
            }
            TapHandler {
                onTapped: st.openMap()
            }
            HoverHandler {
                cursorShape: Qt.PointingHandCursor
            }
        }

        Loader {
            active: st.showStop
            visible: active
            sourceComponent: ClickArea {
                id: stopButton
                objectName: "stop_live_location"
                text: "Остановить трансляцию"
                width: 240
                height: 36
                focusRadius: 8
                contentItem: Item { Row {
                    spacing: 6
                    anchors.centerIn: parent
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "stop_circle"
                        size: 18
                        color: Theme.colors.error
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: stopButton.text
                        color: Theme.colors.error
                        font.pointSize: Theme.type.mediaTextPoints
                    }
                } }
                onClicked: st.stop()
            }
        }
    }
}
