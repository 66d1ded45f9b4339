import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Veltro.Core
import Veltro.Conversation

// The emoji panel of the wide layout, floating over the whole screen near its bottom right
// corner. It stays open for further picks and never takes the field's focus.
Popup {
    id: popover
    signal picked(string emoji)

    readonly property Item overlay: T.Overlay.overlay
    parent: overlay
    width: 340
    height: 280
    x: overlay ? overlay.width - width - 8 : 0
    y: overlay ? overlay.height - height - 64 : 0
    padding: 0
    modal: false
    focus: false
    closePolicy: Popup.NoAutoClose

    background: Item {
        // A soft shadow under the raised panel.
        Rectangle {
            anchors.fill: parent
            anchors.margins: -2
            anchors.topMargin: 0
            y: 3
            radius: 14
            color: "#22000000"
        }
        Rectangle {
            anchors.fill: parent
            anchors.topMargin: 4
            anchors.bottomMargin: -4
            radius: 14
            color: "#18000000"
        }
        Rectangle {
            anchors.fill: parent
            radius: 12
            color: Theme.colors.surfaceContainerHigh
            border.width: 0.5
            border.color: Theme.colors.outlineVariant
        }
    }
    contentItem: Item {
        objectName: "emoji_picker_popover"
        clip: true
        EmojiPicker {
            objectName: "emoji_picker"
            anchors.fill: parent
            onPicked: emoji => popover.picked(emoji)
        }
    }
}
