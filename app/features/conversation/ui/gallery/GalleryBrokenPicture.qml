import QtQuick
import Veltro.Media

// The error tile of a page whose picture cannot be had, without a retry.
MediaErrorView {
    objectName: "gallery_broken_picture"
    width: 220
    height: 160
}
