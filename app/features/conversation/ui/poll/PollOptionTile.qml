import QtQuick
import QtQuick.Layouts
import Veltro.Core

// One answer of a poll: its mark (a check box for several answers, a radio mark for one), text
// and percent, then the bar of its share and its count. A tap votes while the poll is open; a
// closed poll's rows do not react.
ClickArea {
    id: tile
    property var option: ({})          // id, text, count, percent, share, chosen
    property bool multi: false
    property bool open: true
    property color textColor

    readonly property color dim: Qt.rgba(textColor.r, textColor.g, textColor.b, 0.70)

    objectName: "poll_option_" + option.id
    text: option.text ?? ""
    enabled: open
    padding: 0
    topPadding: 4
    bottomPadding: 4
    focusRadius: 8
    focusMargin: 0
    // A double click is one tap: with this handler connected the button does not click again
    // on the second press, which would vote a second time (and take a single choice back).
    onDoubleClicked: {}

    background: Rectangle {
        radius: 8
        color: tile.textColor
        opacity: tile.down ? 0.12 : tile.hovered ? 0.06 : 0
    }

    contentItem: ColumnLayout {
        spacing: 3
        RowLayout {
            spacing: 6
            Layout.fillWidth: true
            Icon {
                objectName: tile.objectName + "_mark"
                name: tile.multi ? (tile.option.chosen ? "check_box" : "check_box_outline_blank")
                                 : (tile.option.chosen ? "radio_button_checked" : "radio_button_unchecked")
                size: 18
                color: tile.textColor
            }
            Text {
                text: tile.option.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: Theme.type.bodyMedium
                color: tile.textColor
                Layout.fillWidth: true
            }
            Text {
                objectName: tile.objectName + "_percent"
                text: tile.option.percent + "%"
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.type.subtitle
                font.weight: Font.DemiBold
                color: tile.textColor
            }
        }
        RowLayout {
            spacing: 8
            Layout.fillWidth: true
            Rectangle {
                objectName: "poll_bar_" + tile.option.id
                // The filled part, for tests and for the eye.
                readonly property real share: tile.option.share
                Layout.fillWidth: true
                implicitHeight: 6
                radius: 4
                color: Qt.rgba(tile.textColor.r, tile.textColor.g, tile.textColor.b, 0.15)
                Rectangle {
                    objectName: "poll_bar_fill_" + tile.option.id
                    width: parent.width * parent.share
                    height: parent.height
                    radius: 4
                    visible: width > 0
                    color: Qt.rgba(tile.textColor.r, tile.textColor.g, tile.textColor.b, 0.35)
                    Behavior on width { NumberAnimation { duration: 200 } }
                }
            }
            Text {
                objectName: tile.objectName + "_count"
                text: String(tile.option.count)
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.type.labelSmall
                color: tile.dim
            }
        }
    }
}
