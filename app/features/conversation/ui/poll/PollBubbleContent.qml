import QtQuick
import QtQuick.Layouts
import Veltro.Core
import Veltro.Conversation

// The body of a poll message: the question (with the anonymous badge), every option with its
// share of the votes, and the footer with the number of voters, the closed mark and, for the
// author while the poll is open, "Закрыть". Everyone sees the results from the start.
Item {
    id: content
    objectName: "poll_bubble_content"
    property var message                // MessageRecord of kind poll
    property color textColor

    readonly property color dim: Qt.rgba(textColor.r, textColor.g, textColor.b, 0.70)

    implicitWidth: 260
    implicitHeight: st.hasPoll ? column.implicitHeight : 0
    width: implicitWidth

    PollBubbleState {
        id: st
        message: content.message
    }

    ColumnLayout {
        id: column
        visible: st.hasPoll
        width: parent.width
        spacing: 0

        RowLayout {
            spacing: 6
            Layout.fillWidth: true
            Icon {
                objectName: "poll_anon_badge"
                visible: st.anonymous
                name: "visibility_off"
                size: 14
                color: content.textColor
                opacity: 0.70
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 3
            }
            Text {
                objectName: "poll_question"
                text: st.question
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: Theme.type.rowTitle
                font.weight: Font.DemiBold
                color: content.textColor
                Layout.fillWidth: true
            }
        }
        Text {
            objectName: "poll_anon_line"
            visible: st.anonymous
            text: "Анонимное голосование"
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.type.labelSmall
            color: content.dim
            Layout.topMargin: 2
        }
        Item { implicitHeight: 8 }
        Repeater {
            model: st.options
            delegate: PollOptionTile {
                required property var modelData
                option: modelData
                multi: st.multi
                open: !st.closed
                textColor: content.textColor
                Layout.fillWidth: true
                onClicked: st.tap(option.id)
            }
        }
        RowLayout {
            spacing: 0
            Layout.fillWidth: true
            Layout.topMargin: 4
            Text {
                objectName: "poll_voters_label"
                text: st.votersLabel
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.type.labelSmall
                color: content.dim
            }
            Text {
                objectName: "poll_closed_label"
                visible: st.closed
                text: "· завершено"
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.type.labelSmall
                color: content.dim
                Layout.leftMargin: 8
            }
            Item { Layout.fillWidth: true; implicitHeight: 1 }
            ClickArea {
                id: closeButton
                objectName: "poll_close_button"
                text: "Закрыть"
                visible: st.canClose
                padding: 4
                leftPadding: 8
                rightPadding: 8
                focusRadius: 8
                onClicked: st.close()
                contentItem: Text {
                    text: closeButton.text
                    textFormat: Text.PlainText
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.type.labelMedium
                    font.weight: Font.Medium
                    color: content.textColor
                }
                background: Rectangle {
                    radius: 8
                    color: content.textColor
                    opacity: parent.down ? 0.12 : parent.hovered ? 0.08 : 0
                }
            }
        }
    }
}
