import QtQuick
import Veltro.Core
import Veltro.Conversation

// The photos and videos of a conversation one per page on black: the pager pages sideways, a
// vertical drag moves the pages and fades the black (released beyond 120 pixels it closes the
// gallery), the close button and the counter fade with the controls. Only the pages in view
// exist. `closeRequested` asks whoever opened it to take it away.
FocusScope {
    id: gallery
    objectName: "media_gallery"
    // Items with attachmentId, clientMsgId and isVideo; the page of `initialIndex` shows first.
    property var items: []
    property int initialIndex: 0
    readonly property alias galleryState: frame
    signal closeRequested()

    MediaGalleryState {
        id: frame
        count: gallery.items ? gallery.items.length : 0
        initialIndex: gallery.initialIndex
        onDismissRequested: gallery.closeRequested()
    }

    Rectangle {
        objectName: "gallery_background"
        anchors.fill: parent
        color: "black"
        opacity: frame.backgroundOpacity
    }

    // Taps and drags on the pages must not reach the conversation below.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onWheel: wheel => wheel.accepted = true
    }

    ListView {
        id: pager
        objectName: "gallery_pager"
        width: parent.width
        height: parent.height
        y: frame.dragDy
        orientation: ListView.Horizontal
        snapMode: ListView.SnapOneItem
        highlightRangeMode: ListView.StrictlyEnforceRange
        highlightMoveDuration: 0
        boundsBehavior: Flickable.StopAtBounds
        cacheBuffer: 0
        reuseItems: false
        clip: true
        // A zoomed photo pans with the drags that would page.
        interactive: !(currentItem && currentItem.zoomed)
        model: gallery.items
        currentIndex: gallery.initialIndex
        // The counter follows the pager only once it stands at the first page shown.
        property bool positioned: false
        onContentXChanged: if (positioned && width > 0) frame.setPagerPosition((contentX - originX) / width)
        Component.onCompleted: {
            positionViewAtIndex(gallery.initialIndex, ListView.Beginning)
            positioned = true
        }

        delegate: Item {
            id: slot
            required property var modelData
            required property int index
            readonly property bool isActive: index === frame.current
            readonly property bool zoomed: page.item !== null && page.item.zoomed === true
            objectName: "gallery_page_" + index
            width: pager.width
            height: pager.height

            Loader {
                id: page
                anchors.fill: parent
                sourceComponent: slot.modelData.isVideo ? videoPage : photoPage
            }
            Component {
                id: photoPage
                GalleryPhotoPage {
                    item: slot.modelData
                    isActive: slot.isActive
                    onCloseRequested: frame.dismiss()
                    onDragMoved: dy => frame.dragBy(dy)
                    onDragEnded: frame.endDrag()
                }
            }
            Component {
                id: videoPage
                GalleryVideoSlot {
                    item: slot.modelData
                    isActive: slot.isActive
                    showControls: frame.showControls
                    onTapped: frame.toggleControls()
                    onDragMoved: dy => frame.dragBy(dy)
                    onDragEnded: frame.endDrag()
                }
            }
        }
    }

    ClickArea {
        objectName: "gallery_close"
        text: "Закрыть"
        x: 8
        y: 8
        width: 44
        height: 44
        padding: 8
        focusRadius: 22
        opacity: frame.showControls ? 1 : 0
        enabled: frame.showControls
        Behavior on opacity { NumberAnimation { duration: 200 } }
        background: Rectangle {
            radius: width / 2
            color: "white"
            opacity: parent.pressed ? 0.2 : parent.hovered ? 0.12 : 0
        }
        contentItem: Icon {
            name: "close"
            size: 28
            color: "white"
        }
        onClicked: frame.dismiss()
    }

    Text {
        objectName: "gallery_counter"
        visible: frame.counterShown
        anchors.right: parent.right
        anchors.rightMargin: 16
        y: 16
        text: frame.counterText
        textFormat: Text.PlainText
        color: "white"
        font.family: Theme.fontFamily
        font.pixelSize: Theme.type.message
        opacity: frame.showControls ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 200 } }
    }
}
