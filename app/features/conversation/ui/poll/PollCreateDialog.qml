import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltro.Core
import Veltro.Conversation

// The dialog in which the user writes a poll: the question, 2 to 10 options, several answers
// and anonymous voting. "Создать" checks the input and hands on the draft (`created`); it sends
// nothing itself. Made anew for each opening, so nothing of a former poll remains.
AppDialog {
    id: dialog
    objectName: "poll_create_dialog"
    signal created(var draft)

    title: "Новое голосование"
    confirmText: "Создать"
    confirmKey: "poll_create_submit"
    onConfirmed: st.submit()
    onOpened: question.field.forceActiveFocus()

    PollCreateDialogState {
        id: st
        onCreated: draft => {
            dialog.created(draft)
            dialog.close()
        }
    }

    Flickable {
        id: scroller
        Layout.fillWidth: true
        // Room for the title and the actions stays on screen; the rest scrolls.
        Layout.preferredHeight: Math.min(fields.implicitHeight,
                                         (T.Overlay.overlay ? T.Overlay.overlay.height : 600) - 220)
        contentHeight: fields.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: scroller.contentHeight > scroller.height ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }

        ColumnLayout {
            id: fields
            width: scroller.width
            spacing: 12

            AppTextField {
                id: question
                objectName: "poll_question_field"
                label: "Вопрос"
                field.placeholderText: "О чём спрашиваем?"
                outlined: true
                onTextChanged: st.question = text
            }
            Repeater {
                // Rebuilt when an option is added or removed: the rows below a removed one take
                // their texts, numbers and keys again.
                model: st.optionCount
                delegate: RowLayout {
                    id: optionRow
                    required property int index
                    spacing: 4
                    Layout.fillWidth: true
                    AppTextField {
                        objectName: "poll_option_field_" + optionRow.index
                        label: "Вариант " + (optionRow.index + 1)
                        outlined: true
                        Component.onCompleted: text = st.optionText(optionRow.index)
                        onTextChanged: st.setOptionText(optionRow.index, text)
                    }
                    ClickArea {
                        objectName: "poll_option_remove_" + optionRow.index
                        text: "Удалить вариант"
                        visible: st.canRemoveOption
                        Layout.alignment: Qt.AlignBottom
                        Layout.bottomMargin: 10
                        implicitWidth: 32
                        implicitHeight: 32
                        padding: 0
                        focusRadius: 16
                        onClicked: st.removeOption(optionRow.index)
                        contentItem: Item {
                            Icon { anchors.centerIn: parent; name: "close"; size: 18 }
                        }
                        background: Rectangle {
                            radius: 16
                            color: Theme.colors.onSurface
                            opacity: parent.down ? 0.12 : parent.hovered ? 0.08 : 0
                        }
                    }
                }
            }
            TextAction {
                id: addOption
                objectName: "poll_add_option"
                text: "Добавить вариант"
                visible: st.canAddOption
                Layout.alignment: Qt.AlignLeft
                onClicked: st.addOption()
                contentItem: RowLayout {
                    spacing: 6
                    Icon { name: "add"; size: 20; color: Theme.colors.primary }
                    Text {
                        text: addOption.text
                        textFormat: Text.PlainText
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.type.rowTitle
                        font.weight: Font.Medium
                        color: Theme.colors.primary
                    }
                }
            }
            PollSwitchRow {
                objectName: "poll_multi_switch"
                title: "Несколько ответов"
                checked: st.multi
                onSwitched: value => st.multi = value
            }
            PollSwitchRow {
                objectName: "poll_anonymous_switch"
                title: "Анонимное"
                checked: st.anonymous
                onSwitched: value => st.anonymous = value
            }
            ErrorText {
                objectName: "poll_create_error"
                text: st.error
                font.pixelSize: Theme.type.subtitle
            }
        }
    }
}
