import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Layouts
import Veltro.Core
import Veltro.People

// Picks a user to add to a group: people found by username, without the current members. A tap
// on a row closes the dialog with that user (`picked`); "Закрыть" closes it without one.
Popup {
    id: dialog
    objectName: "add_member_dialog"
    property var excludedIds: []
    signal picked(var user)

    anchors.centerIn: T.Overlay.overlay
    padding: 24
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onOpened: searchField.forceActiveFocus()
    onClosed: searchField.text = ""

    T.Overlay.modal: Rectangle { color: "#80000000" }
    background: Rectangle {
        radius: 28
        color: Theme.colors.surfaceContainerHigh
    }

    UserPickerState {
        id: picker
        excludedIds: dialog.excludedIds
    }

    contentItem: ColumnLayout {
        spacing: 16
        Text {
            text: "Добавить участника"
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.type.titleLarge
            color: Theme.colors.onSurface
            Layout.fillWidth: true
        }
        ColumnLayout {
            // The box of the search and its results.
            Layout.preferredWidth: Math.min(320, (T.Overlay.overlay ? T.Overlay.overlay.width : 368) - 96)
            Layout.preferredHeight: 360
            spacing: 8
            TextField {
                id: searchField
                Accessible.name: placeholderText
                objectName: "add_member_search"
                Layout.fillWidth: true
                placeholderText: "Поиск по username"
                placeholderTextColor: Theme.colors.onSurfaceVariant
                font.family: Theme.fontFamily
                font.pixelSize: Theme.type.bodyLarge
                color: Theme.colors.onSurface
                selectionColor: Theme.colors.primary
                selectedTextColor: Theme.colors.onPrimary
                leftPadding: 44
                rightPadding: 12
                topPadding: 12
                bottomPadding: 12
                inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                onTextChanged: picker.query = text
                background: FieldFrame { focused: searchField.activeFocus }
                Icon {
                    name: "search"
                    size: 20
                    color: Theme.colors.onSurfaceVariant
                    x: 14
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Spinner {
                    visible: picker.status === "loading"
                    anchors.centerIn: parent
                    size: 28
                    color: Theme.colors.primary
                }
                Text {
                    objectName: "add_member_status"
                    visible: picker.status === "error" || picker.status === "empty"
                    anchors.centerIn: parent
                    text: picker.status === "error" ? "Ошибка поиска" : "Никого не нашлось"
                    textFormat: Text.PlainText
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.type.message
                    color: Theme.colors.onSurfaceVariant
                }
                ListView {
                    objectName: "add_member_results"
                    visible: picker.status === "ready"
                    anchors.fill: parent
                    clip: true
                    model: picker.users
                    boundsBehavior: Flickable.StopAtBounds
                    delegate: ClickArea {
                        id: pickRow
                        required property var modelData
                        objectName: "pick_user_" + modelData.id
                        width: ListView.view.width
                        implicitHeight: 60
                        padding: 0
                        leftPadding: 8
                        rightPadding: 8
                        focusRadius: 10
                        focusMargin: 2
                        text: modelData.shownName
                        onClicked: {
                            const user = picker.userAt(modelData.id)
                            dialog.close()
                            if (user) dialog.picked(user)
                        }
                        background: Rectangle {
                            radius: 10
                            color: Theme.colors.onSurface
                            opacity: pickRow.down ? 0.1 : pickRow.hovered ? 0.05 : 0
                        }
                        contentItem: RowLayout {
                            spacing: 12
                            InitialsAvatar {
                                name: pickRow.modelData.shownName
                                colorSeed: pickRow.modelData.id
                                radiusPx: 24
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                Text {
                                    text: pickRow.modelData.shownName
                                    textFormat: Text.PlainText
                                    font.family: Theme.fontFamily
                                    font.pixelSize: Theme.type.message
                                    color: Theme.colors.onSurface
                                    elide: Text.ElideRight
                                    Layout.fillWidth: true
                                }
                                Text {
                                    text: "@" + pickRow.modelData.username
                                    textFormat: Text.PlainText
                                    font.family: Theme.fontFamily
                                    font.pixelSize: Theme.type.subtitle
                                    color: Theme.colors.onSurfaceVariant
                                    elide: Text.ElideRight
                                    Layout.fillWidth: true
                                }
                            }
                        }
                    }
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Item { Layout.fillWidth: true }
            TextAction {
                objectName: "add_member_close"
                text: "Закрыть"
                onClicked: dialog.close()
            }
        }
    }
}
