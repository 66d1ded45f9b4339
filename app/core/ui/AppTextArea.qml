import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltro.Core

// A multi-line text field with its label: it grows with its text up to `maximumLines` lines and
// scrolls beyond them; the text keeps at most `maximumLength` characters. Tab moves on to the
// next control instead of typing a tab.
ColumnLayout {
    id: root
    property alias text: area.text
    property alias field: area
    property string label
    property bool outlined: false
    property int maximumLines: 3
    property int minimumLines: 1
    property int maximumLength: -1

    spacing: 4
    Layout.fillWidth: true

    Text {
        text: root.label
        textFormat: Text.PlainText
        font.family: Theme.fontFamily
        font.pixelSize: Theme.type.subtitle
        color: area.activeFocus ? Theme.colors.primary : Theme.colors.onSurfaceVariant
    }
    // A Flickable rather than a ScrollView, which would take the arrow keys (and Alt+Left, the
    // way back) for itself.
    Flickable {
        id: scroll
        Layout.fillWidth: true
        // Lines as the text lays them out, so that exactly `maximumLines` fit.
        readonly property real lineHeight: area.contentHeight / Math.max(1, area.lineCount)
        Layout.preferredHeight: Math.max(area.topPadding + area.bottomPadding + lineHeight * root.minimumLines,
                                         Math.min(area.implicitHeight,
                                                  area.topPadding + area.bottomPadding + lineHeight * root.maximumLines))
        contentHeight: area.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        FieldFrame {
            parent: scroll
            anchors.fill: parent
            z: -1
            outlined: root.outlined
            focused: area.activeFocus
        }
        TextArea.flickable: TextArea {
            id: area
            Accessible.name: root.label.length > 0 ? root.label : placeholderText
            objectName: root.objectName.length > 0 ? root.objectName + "_input" : ""
            font.family: Theme.fontFamily
            font.pixelSize: Theme.type.bodyLarge
            color: Theme.colors.onSurface
            selectionColor: Theme.colors.primary
            selectedTextColor: Theme.colors.onPrimary
            wrapMode: TextEdit.Wrap
            padding: 16
            leftPadding: 16
            rightPadding: 16
            background: null
            inputMethodHints: Qt.ImhMultiLine | Qt.ImhNoPredictiveText
            Keys.onTabPressed: nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
            Keys.onBacktabPressed: nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
            onTextChanged: {
                if (root.maximumLength < 0 || length <= root.maximumLength) return
                // Never keep half of a surrogate pair.
                const lead = text.charCodeAt(root.maximumLength - 1)
                const cut = lead >= 0xD800 && lead <= 0xDBFF ? root.maximumLength - 1 : root.maximumLength
                const at = Math.min(cursorPosition, cut)
                text = text.substring(0, cut)
                cursorPosition = at
            }
        }
    }
}
