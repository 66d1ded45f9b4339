import QtQuick
import Veltro.Core
import Veltro.Conversation

// The grid of an album: square tiles 2 pixels apart, 2 columns (3 for more than 4 items), the
// first 9 items with the rest counted on the last tile. A tap on a tile opens the gallery over
// the whole album at that item.
Item {
    id: content
    property var messages: []                // MessageRecords, oldest first
    property color gapColor: "transparent"   // between the tiles: the bubble's own colour
    signal galleryRequested(var items, int index)

    AlbumBubbleState {
        id: st
        messages: content.messages
        shownIn: content
    }
    readonly property real tileSize: Math.max(0, (width - (st.columns - 1) * 2) / st.columns)
    implicitHeight: st.rows * tileSize + Math.max(0, st.rows - 1) * 2

    // Rounded like the box's hole over it: a square opaque rectangle would be cut out of the
    // redraw of everything beneath it, and the backdrop drawn through such a ragged clip costs
    // more than the whole rest of a scrolled frame.
    Rectangle {
        anchors.fill: parent
        color: content.gapColor
        radius: 12
    }
    Grid {
        id: grid
        objectName: "album_grid"
        columns: st.columns
        spacing: 2
        // Slots kept from album to album: a reused row shows other pictures in the same tiles.
        Repeater {
            model: st.maxTiles
            AlbumTile {
                required property int index
                visible: index < st.tileCount
                width: content.tileSize
                height: content.tileSize
                message: st.tileMessages[index]
                extraCount: index === st.tileCount - 1 ? st.hiddenCount : 0
            }
        }
        // One pair of handlers for the grid instead of one on every tile: the pointer resting
        // over a scrolling list is delivered to every handler under it on every frame.
        TapHandler {
            onTapped: eventPoint => {
                const tile = grid.childAt(eventPoint.position.x, eventPoint.position.y)
                if (!tile || !tile.visible || !tile.message)
                    return
                const opening = st.galleryFor(tile.message.seq)
                if (opening.items !== undefined)
                    content.galleryRequested(opening.items, opening.index)
            }
        }
        HoverHandler { cursorShape: Qt.PointingHandCursor }
    }
    // Over the last album's pictures until the tiles take the new one, a frame later: the plain
    // box its pictures show while they load. Rounded by a pixel, like the tiles' own boxes, for
    // the same reason; the box's hole over it rounds its corners.
    Rectangle {
        objectName: "album_tiles_pending"
        anchors.fill: parent
        visible: st.tilesPending
        color: Theme.colors.surfaceContainerHighest
        radius: 1
    }
}
