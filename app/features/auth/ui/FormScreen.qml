import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltro.Core

// A titled screen with a scrollable form column, its elements stretched to the full width: 24
// at the sides and 16 at top and bottom unless a screen sets its own margins.
Rectangle {
    id: screen
    property string title
    default property alias content: form.data
    property real sideMargin: 24
    property real verticalMargin: 16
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
        contentHeight: form.implicitHeight + 2 * screen.verticalMargin
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        ColumnLayout {
            id: form
            x: screen.sideMargin
            y: screen.verticalMargin
            width: parent.width - 2 * screen.sideMargin
            spacing: 0
        }
    }
    FocusInView { flickable: flick }
}
