import QtQuick
import QtQuick.Controls.Basic
import Veltro.Core
import Veltro.Conversation

// The emoji panel's content: the category bar (recents first) with the backspace, the emoji
// grid of the chosen category or of the search, and the search bar. A click picks an emoji; a
// long press or a right click on one with skin tones offers its tones. The catalogue is read
// the first time the picker is shown.
Item {
    id: root
    objectName: "emoji_picker"
    signal picked(string emoji)
    // The backspace of the category bar: the text before the cursor loses one character.
    signal backspacePressed()

    readonly property var config: picker.config
    implicitWidth: 340
    implicitHeight: config.height

    EmojiPickerState {
        id: picker
        colors: Theme.colors
        active: root.visible
    }

    function pick(emoji) {
        picker.recordPick(emoji)
        root.picked(emoji)
    }

    Rectangle {
        anchors.fill: parent
        color: root.config.background
    }

    Rectangle {
        id: categoryBar
        objectName: "emoji_category_bar"
        width: parent.width
        height: root.config.categoryBarHeight
        color: root.config.categoryBarBackground
        readonly property real cellWidth: width / (picker.categories.length + 1)

        Repeater {
            model: picker.categories
            delegate: ClickArea {
                required property var modelData
                required property int index
                readonly property bool selected: index === picker.currentCategory && picker.searchText.length === 0
                objectName: "emoji_category_" + index
                x: index * categoryBar.cellWidth
                width: categoryBar.cellWidth
                height: categoryBar.height
                focusPolicy: Qt.TabFocus
                focusMargin: 2
                text: modelData.name
                ToolTip.text: text
                ToolTip.visible: hovered
                ToolTip.delay: 600
                contentItem: Item {
                    Icon {
                        anchors.centerIn: parent
                        name: modelData.icon
                        size: 20
                        color: selected ? root.config.selectedIconColor : root.config.iconColor
                    }
                }
                onClicked: {
                    search.clear()
                    picker.currentCategory = index
                }
            }
        }
        ClickArea {
            objectName: "emoji_backspace"
            x: picker.categories.length * categoryBar.cellWidth
            width: categoryBar.cellWidth
            height: categoryBar.height
            focusPolicy: Qt.TabFocus
            focusMargin: 2
            contentItem: Item {
                Icon {
                    anchors.centerIn: parent
                    name: "backspace"
                    size: 20
                    color: root.config.backspaceColor
                }
            }
            onClicked: root.backspacePressed()
        }
        Rectangle {
            objectName: "emoji_category_indicator"
            visible: picker.searchText.length === 0
            x: picker.currentCategory * categoryBar.cellWidth + 6
            width: categoryBar.cellWidth - 12
            height: 2
            radius: 1
            anchors.bottom: parent.bottom
            color: root.config.indicatorColor
            Behavior on x { NumberAnimation { duration: root.config.categorySwitchMs; easing.type: Easing.OutCubic } }
        }
    }

    GridView {
        id: grid
        objectName: "emoji_grid"
        anchors.top: categoryBar.bottom
        anchors.bottom: searchBar.top
        width: parent.width
        clip: true
        cellWidth: Math.floor(width / root.config.columns)
        cellHeight: cellWidth
        leftMargin: (width - cellWidth * root.config.columns) / 2
        model: picker.emoji
        reuseItems: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        // A new category slides in from the side it lies on.
        property int shownCategory: 0
        Connections {
            target: picker
            function onCurrentCategoryChanged() {
                switchIn.from = picker.currentCategory > grid.shownCategory ? grid.width / 4 : -grid.width / 4
                grid.shownCategory = picker.currentCategory
                grid.positionViewAtBeginning()
                switchIn.restart()
            }
            function onSearchTextChanged() { grid.positionViewAtBeginning() }
        }
        transform: Translate { id: slide }
        NumberAnimation {
            id: switchIn
            target: slide
            property: "x"
            to: 0
            duration: root.config.categorySwitchMs
            easing.type: Easing.OutCubic
        }

        delegate: Item {
            id: cell
            required property string emoji
            required property string name
            required property var skinTones
            width: grid.cellWidth
            height: grid.cellHeight

            Rectangle {
                anchors.fill: parent
                anchors.margins: 2
                radius: 8
                color: Theme.colors.onSurface
                opacity: cellArea.pressed ? 0.12 : cellArea.containsMouse ? 0.06 : 0
            }
            Text {
                anchors.centerIn: parent
                text: cell.emoji
                textFormat: Text.PlainText
                font.family: root.config.fontFamily
                font.pixelSize: root.config.emojiSize
            }
            Rectangle {
                // Marks an emoji that comes in skin tones.
                visible: root.config.skinTones && cell.skinTones.length > 0
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 5
                width: 3; height: 3; radius: 1.5
                color: Theme.colors.outlineVariant
            }
            MouseArea {
                id: cellArea
                anchors.fill: parent
                hoverEnabled: true
                acceptedButtons: Qt.LeftButton | Qt.RightButton
                cursorShape: Qt.PointingHandCursor
                onClicked: (mouse) => {
                    if (mouse.button === Qt.RightButton) tones.offer(cell)
                    else root.pick(cell.emoji)
                }
                onPressAndHold: tones.offer(cell)
            }
        }
    }

    Text {
        objectName: "emoji_no_recents"
        visible: picker.showsNoRecents
        anchors.centerIn: grid
        text: root.config.noRecentsText
        textFormat: Text.PlainText
        font.family: Theme.fontFamily
        font.pixelSize: root.config.noRecentsPixelSize
        color: root.config.noRecentsColor
    }

    Rectangle {
        id: searchBar
        anchors.bottom: parent.bottom
        width: parent.width
        height: 44
        color: root.config.searchBackground

        TextField {
            id: search
            Accessible.name: placeholderText
            objectName: "emoji_search_field"
            anchors.fill: parent
            anchors.margins: 6
            placeholderText: root.config.searchHint
            placeholderTextColor: Theme.colors.onSurfaceVariant
            font.family: Theme.fontFamily
            font.pixelSize: Theme.type.bodyMedium
            color: Theme.colors.onSurface
            selectionColor: Theme.colors.primary
            selectedTextColor: Theme.colors.onPrimary
            verticalAlignment: TextInput.AlignVCenter
            leftPadding: 34
            rightPadding: 12
            topPadding: 0
            bottomPadding: 0
            inputMethodHints: Qt.ImhNoPredictiveText
            onTextChanged: picker.searchText = text
            background: Rectangle {
                radius: height / 2
                color: Theme.colors.surfaceContainerHighest
            }
            Icon {
                name: "search"
                size: 18
                x: 10
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    Popup {
        id: tones
        objectName: "emoji_skin_tones"
        property string emoji
        property var skinTones: []
        padding: 4
        modal: false
        focus: true  // Escape closes it
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        width: (skinTones.length + 1) * grid.cellWidth + padding * 2
        height: grid.cellHeight + padding * 2

        // Over the pressed emoji, kept inside the picker.
        function offer(cell) {
            if (!root.config.skinTones || cell.skinTones.length === 0) return
            emoji = cell.emoji
            skinTones = cell.skinTones
            const at = cell.mapToItem(root, 0, 0)
            x = Math.max(0, Math.min(root.width - width, at.x + cell.width / 2 - width / 2))
            y = Math.max(0, at.y - height)
            open()
        }

        background: Rectangle {
            radius: 10
            color: Theme.colors.surfaceContainerHigh
            border.color: Theme.colors.outlineVariant
        }
        contentItem: Row {
            Repeater {
                model: [tones.emoji].concat(tones.skinTones)
                delegate: ClickArea {
                    required property string modelData
                    required property int index
                    objectName: "emoji_skin_tone_" + index
                    width: grid.cellWidth
                    height: grid.cellHeight
                    focusPolicy: Qt.TabFocus
                    contentItem: Text {
                        text: modelData
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        font.family: root.config.fontFamily
                        font.pixelSize: root.config.emojiSize
                    }
                    onClicked: {
                        tones.close()
                        root.pick(modelData)
                    }
                }
            }
        }
    }
}
