import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltro.Core

// A titled screen with a scrollable form column: 24 at the sides, 16 at top and bottom, its
// elements stretched to the full width.
Rectangle {
    id: screen
    property string title
    default property alias content: form.data
    color: Theme.colors.surface

    TitleBar {
        id: bar
        title: screen.title
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
    }
    Flickable {
        id: flick
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentHeight: form.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        ColumnLayout {
            id: form
            x: 24
            y: 16
            width: parent.width - 48
            spacing: 0
        }
    }
    FocusInView { flickable: flick }
}
