import QtQuick
import Veltro.Core
import Veltro.Media
import Veltro.Conversation

// One square tile of an album: the stored thumbnail, else a photo's stored file, else a photo's
// signed picture, else a nearly black tile (album videos never load a poster); the play icon
// over a video, a turning ring over a pending item, and "+N" over the last shown tile of a
// longer album.
Item {
    id: tile
    objectName: "album_tile"
    property var message                     // MessageRecord, or null for an unused slot
    property int extraCount: 0
    readonly property string heroTag: st.heroTag

    MediaPictureState {
        id: st
        message: tile.message
        albumTile: true
    }

    Loader {
        anchors.fill: parent
        readonly property Component wanted: {
            switch (st.source) {
            case "none": return null
            case "localThumb":
            case "localMain": return localPicture
            // While the store is asked where the files are, the remote thumbnail's plain box
            // stands in and nothing is fetched: most tiles then load into that item.
            case "lookup":
            case "remoteThumb": return remotePicture
            default: return blackTile
            }
        }
        // An unused slot keeps its item, emptied, for the next album; one made unused starts
        // with the remote picture, the one most tiles take.
        onWantedChanged: if (wanted) sourceComponent = wanted
        // By its truth, not `??`: compiled, a null test of an object never finds it null.
        Component.onCompleted: sourceComponent = wanted ? wanted : remotePicture
    }
    Component {
        id: localPicture
        LocalMediaImage { path: st.localPath; smooth: false }
    }
    Component {
        id: remotePicture
        RemoteAlbumThumb { attachmentId: st.source === "lookup" ? "" : st.attachmentId }
    }
    Component {
        id: blackTile
        Rectangle { objectName: "album_black_tile"; color: Qt.rgba(0, 0, 0, 0.87) }
    }

    Loader {
        anchors.centerIn: parent
        active: st.isVideo
        sourceComponent: Icon { name: "play_circle_filled"; size: 32; color: "white" }
    }
    Loader {
        anchors.fill: parent
        active: st.pending
        sourceComponent: Rectangle {
            objectName: "album_tile_progress"
            color: Qt.rgba(0, 0, 0, 0.38)
            ProgressRing { anchors.centerIn: parent; size: 24; stroke: 2.5 }
        }
    }
    Loader {
        anchors.fill: parent
        active: tile.extraCount > 0
        sourceComponent: Rectangle {
            color: Qt.rgba(0, 0, 0, 0.54)
            Text {
                objectName: "album_extra_count"
                anchors.centerIn: parent
                text: "+" + tile.extraCount
                color: "white"
                font.pixelSize: Theme.type.titleLarge
                font.weight: Font.DemiBold
            }
        }
    }
}
