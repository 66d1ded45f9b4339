import QtQuick
import QtQuick.Controls.Basic
import Veltro.Core
import Veltro.Conversation

// The attachment tray above the composer: one tile per photo or video, each uploading while the
// user writes, with a close badge, a retry over a failed one and a spinner over a running one;
// the last tile picks more. It takes no room while the tray is empty.
Rectangle {
    id: tray
    objectName: "media_draft_tray"
    property alias chatId: draftState.chatId
    readonly property alias trayState: draftState
    readonly property int count: draftState.count
    signal albumSent()

    implicitHeight: draftState.count > 0 ? 96 : 0
    visible: draftState.count > 0
    color: Theme.colors.surface

    MediaDraftTrayState {
        id: draftState
        onAlbumSent: tray.albumSent()
    }

    Divider {  // the thin top border
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
    }

    ListView {
        id: strip
        anchors.fill: parent
        anchors.margins: 10
        orientation: ListView.Horizontal
        spacing: 8
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: draftState.items
        footer: Item {
            width: addTile.width + 8
            height: 76
            AddMoreTile {
                id: addTile
                x: 8
                onTap: draftState.pickMore()
            }
        }
        delegate: Item {
            id: tile
            required property string localId
            required property string source
            required property bool video
            required property string status
            required property real progress
            objectName: "draft_tile_" + localId
            width: 76
            height: 76

            Rectangle {
                id: frame
                anchors.fill: parent
                radius: 10
                clip: true
                color: tile.video && tile.source.length === 0 ? "#202124" : Theme.colors.surfaceContainerHighest
                Image {
                    anchors.fill: parent
                    visible: tile.source.length > 0
                    source: tile.source
                    fillMode: Image.PreserveAspectCrop
                    sourceSize: Qt.size(152, 152)
                    asynchronous: true
                }
                Icon {
                    visible: tile.video
                    anchors.centerIn: parent
                    name: "play_circle"
                    size: 28
                    color: "white"
                }
                Rectangle {  // dims an item that is not ready
                    anchors.fill: parent
                    visible: tile.status !== "ready"
                    color: Qt.rgba(0, 0, 0, 0.45)
                }
                ClickArea {
                    objectName: "draft_retry"
                    visible: tile.status === "error"
                    anchors.centerIn: parent
                    width: 36
                    height: 36
                    padding: 0
                    contentItem: Icon { name: "refresh"; size: 24; color: "white" }
                    background: Item {}
                    onClicked: draftState.retry(tile.localId)
                }
                Item {
                    visible: tile.status === "uploading"
                    anchors.centerIn: parent
                    width: 26
                    height: 26
                    readonly property bool known: tile.progress > 0 && tile.progress < 1
                    Spinner {
                        anchors.fill: parent
                        visible: !parent.known
                        size: 26
                        color: "white"
                    }
                    Canvas {  // the share sent so far
                        id: ring
                        anchors.fill: parent
                        visible: parent.known
                        property real share: tile.progress
                        onShareChanged: requestPaint()
                        onPaint: {
                            const ctx = getContext("2d")
                            ctx.reset()
                            ctx.lineWidth = 2.5
                            ctx.strokeStyle = "white"
                            ctx.lineCap = "round"
                            ctx.beginPath()
                            ctx.arc(width / 2, height / 2, width / 2 - 2, -Math.PI / 2, -Math.PI / 2 + 2 * Math.PI * share)
                            ctx.stroke()
                        }
                    }
                }
            }
            ClickArea {  // the close badge
                objectName: "draft_remove"
                text: "Убрать"
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.margins: 4
                width: 20
                height: 20
                padding: 0
                background: Rectangle { radius: 10; color: Qt.rgba(0, 0, 0, 0.6) }
                contentItem: Icon { name: "close"; size: 14; color: "white" }
                onClicked: draftState.remove(tile.localId)
            }
        }
    }
}
