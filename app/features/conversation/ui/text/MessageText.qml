import QtQuick
import Veltro.Core
import Veltro.Conversation

// The text of a text message at 15 pixels. Links and mentions come from our own tokenizer and
// are tapped through the state; a text without them is drawn as plain text, and every other
// character shows as written, markup-looking text included.
Text {
    id: root
    objectName: "message_text"
    property string message
    property bool hasLinks: textState.hasLinks

    MessageTextState {
        id: textState
        text: root.message
        accent: Theme.colors.primary
    }

    text: textState.hasLinks ? textState.richText : root.message
    textFormat: textState.hasLinks ? Text.RichText : Text.PlainText
    wrapMode: Text.Wrap
    font.family: Theme.fontFamily
    font.pixelSize: 15
    onLinkActivated: (link) => textState.activate(link, root.Window.width)

    // The pointer turns into a hand over links and mentions only.
    HoverHandler {
        enabled: textState.hasLinks
        cursorShape: root.hoveredLink.length > 0 ? Qt.PointingHandCursor : Qt.ArrowCursor
    }
}
