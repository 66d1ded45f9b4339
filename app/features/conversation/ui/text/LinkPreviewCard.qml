import QtQuick
import Veltro.Core
import Veltro.Conversation
import Veltro.Media

// The link preview the server attached to a message: picture, site, title and description, each
// only when present; a tap opens the previewed address. The picture is only ever fetched from a
// web address, through the bounded fetch of pictures (`MediaPictures.web`), at the size it is
// drawn.
Item {
    id: card
    objectName: "link_preview"
    // {url, title, description, image, siteName}; absent fields are "".
    property var preview
    property color color
    property real maxWidth: 320

    readonly property string image: preview ? preview.image : ""
    readonly property real innerWidth: maxWidth - 23

    width: Math.min(maxWidth, Math.max(column.implicitWidth, 60) + 23)
    implicitHeight: column.implicitHeight + 16 + 6
    height: implicitHeight

    Item {
        // Square on the left, where the accent border runs; corners of 10 on the right: the
        // rounded box reaches past the left edge, which cuts its left corners off.
        anchors.fill: parent
        anchors.topMargin: 6
        clip: true
        Rectangle {
            x: -10
            width: parent.width + 10
            height: parent.height
            radius: 10
            color: Qt.rgba(card.color.r, card.color.g, card.color.b, 0.06)
        }
        Rectangle {
            width: 3
            height: parent.height
            color: Theme.colors.primary
        }
    }

    Column {
        id: column
        x: 13
        y: 14
        width: card.width - 23
        spacing: 2

        Image {
            id: picture
            objectName: "link_preview_image"
            visible: card.image.length > 0
            width: Math.min(300, card.innerWidth)
            height: visible ? 140 + 6 : 0
            source: visible ? MediaPictures.web(card.image, "cover") : ""
            sourceSize.width: Math.ceil(300 * Screen.devicePixelRatio)
            sourceSize.height: Math.ceil(140 * Screen.devicePixelRatio)
            fillMode: Image.PreserveAspectCrop
            verticalAlignment: Image.AlignTop
            asynchronous: true
            cache: true
            // Nothing while it loads or when it fails: the space under it stays.
            opacity: status === Image.Ready ? 1 : 0
        }
        Text {
            objectName: "link_preview_site"
            visible: text.length > 0
            width: Math.min(implicitWidth, card.innerWidth)
            text: card.preview ? card.preview.siteName : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.family: Theme.fontFamily
            font.pixelSize: Theme.type.labelMedium
            font.weight: Font.DemiBold
            color: Theme.colors.primary
        }
        Text {
            objectName: "link_preview_title"
            visible: text.length > 0
            width: Math.min(implicitWidth, card.innerWidth)
            text: card.preview ? card.preview.title : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.family: Theme.fontFamily
            font.pixelSize: Theme.type.titleSmall
            font.weight: Font.DemiBold
            color: card.color
        }
        Text {
            objectName: "link_preview_description"
            visible: text.length > 0
            width: Math.min(implicitWidth, card.innerWidth)
            text: card.preview ? card.preview.description : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            font.family: Theme.fontFamily
            font.pixelSize: Theme.type.subtitle
            color: Qt.rgba(card.color.r, card.color.g, card.color.b, 0.75)
        }
    }

    MouseArea {
        anchors.fill: parent
        anchors.topMargin: 6
        cursorShape: Qt.PointingHandCursor
        onClicked: if (card.preview) LinkOpener.open(card.preview.url)
    }
}
