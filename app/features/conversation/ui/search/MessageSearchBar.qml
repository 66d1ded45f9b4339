import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltro.Core
import Veltro.Conversation

// The top bar while the in-chat search is open: the way back and the search field. It owns the
// screen side of the search, which the results panel shows.
Rectangle {
    id: bar
    objectName: "message_search_bar"
    property ChatScreenState screenState: null
    property var list: null             // MessageList
    readonly property alias search: search
    // While the field is given the chat's kept text, which needs no new search.
    property bool showingKeptText: false

    // Opening and closing, from the screen (the header's "Поиск", the profile sheet, back).
    function open() { search.open() }
    function close() { search.close() }

    implicitHeight: 56
    color: Theme.colors.surface

    MessageSearchScreenState {
        id: search
        screen: bar.screenState
        items: bar.list ? bar.list.items : null
        onFocusFieldRequested: {
            // The chat's search outlives the screen: a new screen opens it with its text.
            bar.showingKeptText = true
            field.text = search.query
            bar.showingKeptText = false
            field.forceActiveFocus()
        }
        onFieldClearRequested: field.clear()
        onRevealRequested: seq => { if (bar.list) bar.list.controller.revealSeq(seq) }
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 4
        anchors.rightMargin: 4
        spacing: 4

        SearchBarButton {
            objectName: "message_search_back"
            iconName: "arrow_back"
            tip: "Назад"
            onClicked: search.close()
        }
        // A borderless, compact single-line field.
        TextField {
            id: field
            Accessible.name: placeholderText
            objectName: "message_search_field"
            Layout.fillWidth: true
            Layout.fillHeight: true
            placeholderText: "Поиск по сообщениям"
            placeholderTextColor: Theme.colors.onSurfaceVariant
            font.family: Theme.fontFamily
            font.pixelSize: Theme.type.bodyLarge
            color: Theme.colors.onSurface
            selectionColor: Theme.colors.primary
            selectedTextColor: Theme.colors.onPrimary
            verticalAlignment: TextInput.AlignVCenter
            leftPadding: 4
            rightPadding: 4
            topPadding: 0
            bottomPadding: 0
            inputMethodHints: Qt.ImhNoPredictiveText
            EnterKey.type: Qt.EnterKeySearch
            background: null
            onTextChanged: if (!bar.showingKeptText) search.setQuery(text)
        }
        SearchBarButton {
            objectName: "message_search_clear"
            iconName: "close"
            tip: "Закрыть поиск"
            onClicked: search.close()
        }
    }

    component SearchBarButton: ClickArea {
        property string iconName
        property string tip
        Layout.preferredWidth: 40
        Layout.preferredHeight: 40
        Layout.alignment: Qt.AlignVCenter
        padding: 8
        focusRadius: 20
        text: tip
        ToolTip.visible: hovered
        ToolTip.text: tip
        ToolTip.delay: 600
        background: Rectangle {
            radius: width / 2
            color: Theme.colors.onSurface
            opacity: parent.pressed ? 0.12 : parent.hovered ? 0.08 : 0
        }
        contentItem: Icon { name: parent.iconName; color: Theme.colors.onSurface }
    }
}
