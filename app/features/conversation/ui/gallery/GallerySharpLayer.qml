import QtQuick

// A sharper decode of a page's picture over the one at the fitted size, while the page is zoomed
// in far: the picture is made `decodeScale` times larger (so it is decoded at that size) and
// drawn scaled back down, and it shows only once it is ready, so the fitted one stays visible
// while it decodes. Nothing is made at the fitted size.
Item {
    id: layer
    property real decodeScale: 1
    // A picture item with a `ready` property (LocalMediaImage, or an Image wrapper).
    property Component sourceComponent

    Loader {
        id: sharp
        active: layer.decodeScale > 1
        width: layer.width * layer.decodeScale
        height: layer.height * layer.decodeScale
        scale: 1 / layer.decodeScale
        transformOrigin: Item.TopLeft
        sourceComponent: layer.sourceComponent
        opacity: item && item.ready ? 1 : 0
    }
}
