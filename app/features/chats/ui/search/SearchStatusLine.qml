import QtQuick
import Veltro.Core

// Under a section of server results: a spinner while searching, the error or the empty text.
Item {
    id: line
    property string status  // "loading", "error", "ready"
    property bool empty
    property string errorText
    property string emptyText
    readonly property string shownText: status === "error" ? errorText
                                        : status === "ready" && empty ? emptyText : ""

    visible: status === "loading" || shownText.length > 0
    implicitHeight: visible ? 48 : 0

    Spinner {
        anchors.centerIn: parent
        visible: line.status === "loading"
        size: 24
        color: Theme.colors.primary
    }
    Text {
        anchors.centerIn: parent
        visible: line.shownText.length > 0
        text: line.shownText
        textFormat: Text.PlainText
        font.family: Theme.fontFamily
        font.pixelSize: Theme.type.bodyMedium
        color: Theme.colors.onSurfaceVariant
    }
}
