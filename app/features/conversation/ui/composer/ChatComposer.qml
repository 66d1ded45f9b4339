import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltro.Core
import Veltro.Conversation

// The input row: attach, the text field, the emoji button (wide only) and the button that sends,
// or records a voice message while there is nothing to send. It draws and reports; the composer
// state decides.
Rectangle {
    id: row
    objectName: "chat_composer"
    property ComposerState composer: null
    property bool wide: false
    property bool emojiOpen: false
    readonly property bool editing: composer !== null && composer.editing
    readonly property alias input: input

    signal attachRequested()
    signal emojiToggled()
    signal voiceRequested()

    function focusInput() { input.forceActiveFocus() }
    // Puts `text` in place of the field's selection, finishing any composition first.
    function insertAtCursor(text) {
        Qt.inputMethod.commit()
        row.composer.insertText(text, input.text, input.selectionStart, input.selectionEnd,
                             input.cursorPosition)
    }

    // Set while the state's own text goes into the field: that is no change of the user's.
    property bool applying: false

    implicitHeight: layout.implicitHeight + 16
    color: Theme.colors.surface

    Divider { width: parent.width }

    function applyText(text, cursorPosition) {
        row.applying = true
        input.text = text
        input.cursorPosition = Math.min(cursorPosition, input.length)
        row.applying = false
    }
    Connections {
        target: row.composer
        function onTextReplaced(text, cursorPosition) { row.applyText(text, cursorPosition) }
    }
    // A draft the store gave back while the row was still being made.
    Component.onCompleted: if (composer !== null && composer.text.length > 0) applyText(composer.text, composer.text.length)

    RowLayout {
        id: layout
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 6
        anchors.rightMargin: 6
        anchors.bottomMargin: 8
        spacing: 4

        ComposerButton {
            objectName: "attach_button"
            visible: !row.editing
            iconName: "attach_file"
            tooltip: "Прикрепить"
            Layout.alignment: Qt.AlignBottom
            onClicked: row.attachRequested()
        }
        Item {
            id: pill
            objectName: "chat_input_pill"
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignBottom
            Layout.preferredHeight: scroll.height

            // No layer: the software renderer redraws a layer on every frame of the window,
            // which made the pill part of every frame while the list above it scrolled.
            Rectangle {
                anchors.fill: parent
                radius: 24
                color: Theme.colors.surfaceContainerHigh
                border.width: input.activeFocus ? 1 : 0
                border.color: Theme.colors.primary
            }

            // A Flickable rather than a ScrollView, which would take the arrow keys for itself.
            Flickable {
                id: scroll
                width: parent.width
                // One to five lines as the text lays them out; beyond five it scrolls.
                readonly property real lineHeight: input.contentHeight / Math.max(1, input.lineCount)
                height: Math.max(44, Math.min(input.implicitHeight,
                                              input.topPadding + input.bottomPadding + lineHeight * 5))
                contentHeight: input.implicitHeight
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                TextArea.flickable: TextArea {
                    id: input
                    Accessible.name: hint.text
                    objectName: "chat_input"
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.type.bodyLarge
                    color: Theme.colors.onSurface
                    selectionColor: Theme.colors.primary
                    selectedTextColor: Theme.colors.onPrimary
                    wrapMode: TextEdit.Wrap
                    // An emoji picked in the panel replaces the selection the field had.
                    persistentSelection: true
                    // One line fills the 44 pixels of the pill exactly: content shorter than
                    // the Flickable would be shifted down by the field's caret tracking.
                    topPadding: Math.max(11, (44 - scroll.lineHeight) / 2)
                    bottomPadding: topPadding
                    leftPadding: 16
                    rightPadding: 16
                    background: null
                    inputMethodHints: Qt.ImhMultiLine
                    // Enter sends, so the platform's key is "done", not a new line.
                    EnterKey.type: Qt.EnterKeyDone
                    onTextChanged: {
                        if (!row.applying && row.composer)
                            row.composer.userEdited(text, selectionStart, selectionEnd, cursorPosition)
                    }
                    // Enter alone sends, also while held down; with a modifier, or while an input
                    // method is composing, it is the field's. Only these two keys reach a handler:
                    // the others type without running any script.
                    function sendOnPlainEnter(event) {
                        const modifiers = Qt.ControlModifier | Qt.ShiftModifier | Qt.AltModifier | Qt.MetaModifier
                        if ((event.modifiers & modifiers) !== 0 || input.preeditText.length > 0) {
                            event.accepted = false
                            return
                        }
                        row.composer.send()
                    }
                    Keys.onReturnPressed: event => sendOnPlainEnter(event)
                    Keys.onEnterPressed: event => sendOnPlainEnter(event)

                    TextLineHeight {
                        document: input.textDocument
                        lineHeight: 1.3 * input.font.pixelSize
                    }
                    // The hint stands where the first line's glyphs will: the field's own hint
                    // would sit at the top of the taller line box, above them.
                    Text {
                        id: hint
                        objectName: "chat_input_hint"
                        x: input.leftPadding
                        y: input.cursorRectangle.y
                        width: input.width - input.leftPadding - input.rightPadding
                        visible: input.length === 0 && input.preeditText.length === 0
                        text: "Сообщение"
                        textFormat: Text.PlainText
                        font: input.font
                        color: Theme.colors.onSurfaceVariant
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
            }
        }
        ComposerButton {
            id: emojiButton
            objectName: "emoji_button"
            visible: row.wide && !row.editing
            iconName: row.emojiOpen ? "keyboard" : "sentiment_satisfied"
            tooltip: "Эмодзи"
            Layout.alignment: Qt.AlignBottom
            onClicked: row.emojiToggled()
        }
        // The microphone while there is nothing to send, else the send button; the new one
        // fades in while it grows.
        Item {
            Layout.preferredWidth: 44
            Layout.preferredHeight: 44
            Layout.alignment: Qt.AlignBottom
            ComposerButton {
                id: voiceButton
                objectName: "voice_button"
                visible: row.composer !== null && row.composer.offersVoice
                iconName: "mic"
                tooltip: "Записать голосовое"
                onClicked: row.voiceRequested()
                onVisibleChanged: if (visible) voiceAppear.restart()
                ComposerAppear { id: voiceAppear; item: voiceButton }
            }
            ComposerButton {
                id: sendButton
                objectName: "send_button"
                text: row.editing ? "Сохранить" : "Отправить"  // named only: it has no tooltip
                visible: row.composer !== null && !row.composer.offersVoice
                iconName: row.editing ? "check" : "send"
                iconColor: Theme.colors.onPrimary
                fill: Theme.colors.primary
                onClicked: row.composer.send()
                onVisibleChanged: if (visible) sendAppear.restart()
                ComposerAppear { id: sendAppear; item: sendButton }
            }
        }
    }
}
