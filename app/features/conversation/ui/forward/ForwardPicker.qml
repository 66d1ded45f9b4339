import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltro.Core
import Veltro.Media
import Veltro.Conversation

// The sheet in which the user picks the chat to forward to. show() opens a modal sheet from the
// bottom of the window, made afresh each time, so it starts with an empty search; it answers
// with picked(chatId), or dismissed() when closed any other way. It forwards nothing itself.
Item {
    id: picker
    objectName: "forward_picker_host"
    signal picked(string chatId)
    signal dismissed()

    width: 0
    height: 0

    function show() {
        const shown = sheetComponent.createObject(T.Overlay.overlay)
        shown.open()
        return shown
    }

    Component {
        id: sheetComponent
        Popup {
            id: sheet
            objectName: "forward_picker"
            property string chosen

            modal: true
            focus: true
            closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
            width: parent ? Math.min(parent.width, 640) : 400
            height: parent ? Math.round(parent.height * 0.7) : 560
            x: parent ? (parent.width - width) / 2 : 0
            // Lifted by an on-screen keyboard when one shows.
            y: parent ? parent.height - height - Qt.inputMethod.keyboardRectangle.height : 0
            padding: 0
            topPadding: 8

            onClosed: {
                const id = chosen
                sheet.destroy()
                if (id.length > 0)
                    picker.picked(id)
                else
                    picker.dismissed()
            }

            ForwardPickerState { id: targets }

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

            contentItem: ColumnLayout {
                spacing: 0

                Rectangle {  // the drag handle
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 4
                    Layout.bottomMargin: 8
                    width: 32
                    height: 4
                    radius: 2
                    color: Theme.colors.onSurfaceVariant
                    opacity: 0.4
                }
                RowLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 20
                    Layout.rightMargin: 20
                    Layout.bottomMargin: 12
                    spacing: 12
                    Icon { name: "forward"; size: 22; color: Theme.colors.onSurface }
                    Text {
                        text: "Переслать в…"
                        textFormat: Text.PlainText
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.type.panelTitle
                        font.weight: Font.DemiBold
                        color: Theme.colors.onSurface
                        Layout.fillWidth: true
                    }
                }
                TextField {
                    id: search
                    Accessible.name: placeholderText
                    objectName: "forward_search"
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    Layout.bottomMargin: 8
                    implicitHeight: 40
                    focus: true
                    placeholderText: "Поиск чата"
                    placeholderTextColor: Theme.colors.onSurfaceVariant
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.type.message
                    color: Theme.colors.onSurface
                    selectionColor: Theme.colors.primary
                    selectedTextColor: Theme.colors.onPrimary
                    verticalAlignment: TextInput.AlignVCenter
                    leftPadding: 40
                    rightPadding: 14
                    topPadding: 0
                    bottomPadding: 0
                    inputMethodHints: Qt.ImhNoPredictiveText
                    onTextChanged: targets.query = text
                    background: Rectangle {
                        radius: 20
                        color: Theme.colors.surfaceContainerHighest
                    }
                    Icon {
                        name: "search"
                        size: 20
                        x: 12
                        anchors.verticalCenter: parent.verticalCenter
                        color: Theme.colors.onSurfaceVariant
                    }
                }

                Item {
                    Layout.fillWidth: true
                    Layout.fillHeight: true

                    Spinner {
                        objectName: "forward_loading"
                        anchors.centerIn: parent
                        visible: targets.loading
                        size: 32
                        color: Theme.colors.primary
                    }
                    Text {
                        objectName: "forward_status"
                        anchors.centerIn: parent
                        visible: !targets.loading && (targets.failed || targets.chats.length === 0)
                        text: targets.failed ? "Ошибка загрузки чатов" : "Ничего не найдено"
                        textFormat: Text.PlainText
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.type.message
                        color: Theme.colors.onSurfaceVariant
                    }
                    ListView {
                        objectName: "forward_list"
                        anchors.fill: parent
                        visible: !targets.loading && !targets.failed
                        clip: true
                        boundsBehavior: Flickable.StopAtBounds
                        model: targets.chats
                        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
                        delegate: ClickArea {
                            id: row
                            required property var modelData
                            objectName: "forward_chat_" + modelData.id
                            text: modelData.title
                            width: ListView.view.width
                            height: 60
                            leftPadding: 16
                            rightPadding: 16
                            onClicked: {
                                sheet.chosen = modelData.id
                                sheet.close()
                            }
                            background: Rectangle {
                                color: Theme.colors.onSurface
                                opacity: row.pressed ? 0.12 : row.hovered ? 0.06 : 0
                            }
                            contentItem: RowLayout {
                                spacing: 12
                                SavedMessagesAvatar {
                                    visible: row.modelData.saved
                                    Layout.preferredWidth: 40
                                    Layout.preferredHeight: 40
                                    radiusPx: 20
                                }
                                UserAvatar {
                                    visible: !row.modelData.saved
                                    Layout.preferredWidth: 40
                                    Layout.preferredHeight: 40
                                    radiusPx: 20
                                    name: row.modelData.title
                                    seed: row.modelData.avatarSeed
                                    avatarKey: row.modelData.avatarKey
                                }
                                Text {
                                    text: row.modelData.title
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    font.family: Theme.fontFamily
                                    font.pixelSize: Theme.type.message
                                    color: Theme.colors.onSurface
                                    Layout.fillWidth: true
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
