import QtQuick
import QtQuick.Controls.Basic
import Veltro.Core
import Veltro.Chats

// The chat list's search field: a filled pill that edits the shared search text and follows a
// clearing done elsewhere (opening a result, closing the search).
Item {
    id: root
    objectName: "chat_search_field_box"
    property bool autofocus: false
    implicitHeight: 40
    implicitWidth: 240

    ChatSearchFieldState { id: search }

    TextField {
        id: field
        Accessible.name: placeholderText
        objectName: "chat_search_field"
        anchors.fill: parent
        focus: root.autofocus
        text: search.text
        placeholderText: "Поиск"
        placeholderTextColor: Theme.colors.onSurfaceVariant
        font.family: Theme.fontFamily
        font.pixelSize: Theme.type.message
        color: Theme.colors.onSurface
        selectionColor: Theme.colors.primary
        selectedTextColor: Theme.colors.onPrimary
        verticalAlignment: TextInput.AlignVCenter
        leftPadding: 40
        rightPadding: clear.visible ? 36 : 14
        topPadding: 0
        bottomPadding: 0
        inputMethodHints: Qt.ImhNoPredictiveText
        EnterKey.type: Qt.EnterKeySearch
        onTextEdited: search.text = text
        Component.onCompleted: if (root.autofocus) forceActiveFocus()
        background: Rectangle {
            radius: 20
            color: Theme.colors.surfaceContainerHighest
        }
        Icon {
            name: "search"
            size: 20
            x: 12
            anchors.verticalCenter: parent.verticalCenter
        }
        ClickArea {
            id: clear
            objectName: "chat_search_clear"
            visible: search.text.length > 0
            width: 32; height: 32
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            focusPolicy: Qt.TabFocus
            focusRadius: 16
            contentItem: Item { Icon { anchors.centerIn: parent; name: "close"; size: 18 } }
            onClicked: {
                field.clear()
                search.text = ""
            }
        }
    }
    Connections {
        target: search
        function onTextChanged() { if (search.text.length === 0 && field.text.length > 0) field.clear() }
    }
}
