import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltro.Core
import Veltro.Chats

// The folder editor: a modal sheet from the bottom of the window with a drag handle, holding the
// emoji, the name, the checklist of chats and the buttons. It closes after a save or a delete.
Popup {
    id: sheet
    objectName: "folder_editor"
    property var existing: ({})  // a folder of the folder list; empty to make a new one

    parent: T.Overlay.overlay
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: parent ? Math.min(parent.width, 640) : 400
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height : 0
    height: Math.min(body.implicitHeight + topPadding + bottomPadding, parent ? parent.height : 800)
    padding: 0
    topPadding: 8
    bottomPadding: 16

    FolderEditorState {
        id: editor
        existing: sheet.existing
        onCloseRequested: sheet.close()
    }

    T.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.4) }
    enter: Transition { NumberAnimation { property: "y"; from: sheet.parent ? sheet.parent.height : 0; duration: 180; easing.type: Easing.OutCubic } }

    background: Rectangle {
        color: Theme.colors.surfaceContainer
        radius: 28
        Rectangle {  // square lower corners: the sheet stands on the window's edge
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 28
            color: parent.color
        }
    }

    contentItem: Flickable {
        contentHeight: body.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentHeight > height

        ColumnLayout {
            id: body
            width: parent.width
            spacing: 12

            Rectangle {  // the drag handle: a downward drag closes the sheet
                objectName: "folder_editor_handle"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 4
                width: 32; height: 4; radius: 2
                color: Theme.colors.onSurfaceVariant
                opacity: 0.4
                DragHandler {
                    target: null
                    yAxis.enabled: true
                    xAxis.enabled: false
                    onActiveChanged: if (!active && translation.y > 48) sheet.close()
                }
            }
            Text {
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.fillWidth: true
                text: editor.editing ? "Изменить папку" : "Новая папка"
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.type.heading
                font.weight: Font.DemiBold
                color: Theme.colors.onSurface
            }
            RowLayout {
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.fillWidth: true
                spacing: 12
                OutlinedField {
                    id: emojiField
                    objectName: "folder_emoji"
                    Layout.preferredWidth: 64
                    horizontalAlignment: TextInput.AlignHCenter
                    placeholderText: "🙂"
                    labelBackground: Theme.colors.surfaceContainer
                    text: editor.emoji
                    onTextEdited: {
                        editor.emoji = text
                        if (text !== editor.emoji) text = editor.emoji
                    }
                }
                OutlinedField {
                    id: nameField
                    objectName: "folder_name"
                    Layout.fillWidth: true
                    label: "Название"
                    labelBackground: Theme.colors.surfaceContainer
                    text: editor.name
                    onTextEdited: {
                        editor.name = text
                        if (text !== editor.name) text = editor.name
                    }
                    onAccepted: editor.save()
                }
            }
            SectionHeading {
                text: "Чаты в папке"
                textSize: Theme.type.titleSmall
                textColor: Theme.colors.onSurfaceVariant
                spaceAbove: 4
                spaceBelow: 0
            }
            ListView {
                id: checklist
                objectName: "folder_chat_list"
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(contentHeight, 320)
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                model: editor.chats
                delegate: AppCheckBox {
                    required property string chatId
                    required property string title
                    objectName: "folder_chat_" + chatId
                    width: ListView.view.width
                    leftPadding: 16
                    rightPadding: 16
                    topPadding: 6
                    bottomPadding: 6
                    text: title
                    checked: editor.selectedIds.indexOf(chatId) >= 0
                    onToggled: editor.toggle(chatId)
                    contentItem: Text {
                        text: parent.text
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        leftPadding: parent.indicator.width + parent.spacing
                        verticalAlignment: Text.AlignVCenter
                        font: parent.font
                        color: Theme.colors.onSurface
                    }
                }
            }
            RowLayout {
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.topMargin: 4
                Layout.fillWidth: true
                ClickArea {
                    id: remove
                    objectName: "folder_delete"
                    visible: editor.editing
                    enabled: !editor.busy
                    implicitHeight: 40
                    leftPadding: 12
                    rightPadding: 12
                    focusRadius: 20
                    opacity: enabled ? 1 : 0.5
                    onClicked: editor.remove()
                    background: Rectangle {
                        radius: 20
                        color: Theme.colors.error
                        opacity: remove.down ? 0.12 : remove.hovered ? 0.08 : 0
                    }
                    contentItem: Row {
                        spacing: 6
                        Icon { name: "delete"; size: 20; color: Theme.colors.error; anchors.verticalCenter: parent.verticalCenter }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Удалить"
                            textFormat: Text.PlainText
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.type.titleSmall
                            font.weight: Font.Medium
                            color: Theme.colors.error
                        }
                    }
                }
                Item { Layout.fillWidth: true }
                ClickArea {
                    id: save
                    objectName: "folder_save"
                    enabled: !editor.busy
                    implicitHeight: 40
                    implicitWidth: Math.max(112, saveLabel.implicitWidth + 48)
                    focusRadius: 20
                    onClicked: editor.save()
                    background: Rectangle {
                        radius: 20
                        color: Theme.colors.primary
                        Rectangle {
                            anchors.fill: parent
                            radius: parent.radius
                            color: Theme.colors.onPrimary
                            opacity: save.down ? 0.12 : save.hovered ? 0.08 : 0
                        }
                    }
                    contentItem: Item {
                        Spinner {
                            anchors.centerIn: parent
                            visible: editor.busy
                            size: 20
                            color: Theme.colors.onPrimary
                        }
                        Text {
                            id: saveLabel
                            anchors.centerIn: parent
                            visible: !editor.busy
                            text: "Сохранить"
                            textFormat: Text.PlainText
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.type.titleSmall
                            font.weight: Font.Medium
                            color: Theme.colors.onPrimary
                        }
                    }
                }
            }
        }
    }
}
