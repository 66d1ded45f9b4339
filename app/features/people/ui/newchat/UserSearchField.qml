import QtQuick
import QtQuick.Controls.Basic
import Veltro.Core

// The user search: a filled pill with a search icon; every edit goes to the state, which asks
// after a pause in typing.
TextField {
    id: field
    Accessible.name: placeholderText
    property var chat  // NewChatState
    // Whether it takes the keyboard focus when shown (the dialog tab's does).
    property bool takesFocus: false

    objectName: "user_search_field"
    implicitHeight: 44
    text: chat.searchText
    placeholderText: "Поиск по username"
    placeholderTextColor: Theme.colors.onSurfaceVariant
    font.family: Theme.fontFamily
    font.pixelSize: Theme.type.message
    color: Theme.colors.onSurface
    selectionColor: Theme.colors.primary
    selectedTextColor: Theme.colors.onPrimary
    verticalAlignment: TextInput.AlignVCenter
    leftPadding: 44
    rightPadding: 14
    topPadding: 0
    bottomPadding: 0
    inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
    onTextEdited: chat.searchText = text
    Component.onCompleted: if (takesFocus) forceActiveFocus()
    background: Rectangle {
        radius: 22
        color: Theme.colors.surfaceContainerHighest
        border.width: field.activeFocus ? 2 : 0
        border.color: Theme.colors.primary
    }
    Icon {
        name: "search"
        size: 20
        x: 14
        anchors.verticalCenter: parent.verticalCenter
    }
}
