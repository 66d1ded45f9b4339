import QtQuick
import Veltro.Core
import Veltro.Media
import Veltro.Conversation

// The picture of a single photo or video message, filling the box the bubble gives it and cut
// to it: the stored thumbnail, else a photo's stored file, else its signed picture (a video's
// signed poster), else the dark placeholder; the play badge over a video, the upload's ring
// over a pending one. A tap opens the gallery at this item.
Item {
    id: content
    objectName: "media_bubble_content"
    property var message                     // MessageRecord of kind photo or video, or null
    readonly property string heroTag: st.heroTag
    signal galleryRequested(var items, int index)

    MediaPictureState {
        id: st
        message: content.message
    }

    Loader {
        id: picture
        anchors.fill: parent
        readonly property Component wanted: {
            switch (st.source) {
            case "none": return null
            case "localThumb":
            case "localMain": return localPicture
            // While the store is asked where the files are, the remote picture's box pulses and
            // nothing is fetched: most pictures then load from their addresses into that item.
            case "lookup":
            case "remoteThumb": return remotePicture
            case "remotePoster": return remotePoster
            default: return placeholder
            }
        }
        // Without a message (a view not shown yet), the item stays for the next message; a view
        // made hidden starts with the remote picture, the one most messages take.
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
        RemoteMediaImage {
            attachmentId: st.source === "lookup" ? "" : st.attachmentId
            waiting: st.source === "lookup"
            smooth: false
            // The bubble's box over it rounds it: a square box is painted without a path.
            placeholderRadius: 0
        }
    }
    Component {
        id: remotePoster
        RemoteVideoPoster { attachmentId: st.attachmentId }
    }
    Component {
        id: placeholder
        VideoPlaceholder {}
    }

    Loader {
        anchors.centerIn: parent
        active: st.isVideo
        sourceComponent: PlayBadge {}
    }
    Loader {
        anchors.fill: parent
        active: st.pending
        sourceComponent: ProgressOverlay { clientMsgId: st.clientMsgId }
    }

    TapHandler {
        onTapped: content.galleryRequested(st.galleryItems, 0)
    }
    HoverHandler { cursorShape: Qt.PointingHandCursor }
}
