import QtQuick
import Veltro.Core

// A few fixed emoji to pick from.
Item {
    id: picker
    signal picked(string emoji)

    Flow {
        anchors.fill: parent
        anchors.margins: 8
        spacing: 4
        Repeater {
            model: ["😀", "😂", "😍", "👍", "🙏", "🔥", "🎉", "❤️"]
            delegate: ClickArea {
                required property string modelData
                required property int index
                objectName: "emoji_choice_" + index
                width: 38
                height: 38
                focusPolicy: Qt.NoFocus
                onClicked: picker.picked(modelData)
                contentItem: Text {
                    text: parent.modelData
                    font.pixelSize: 26
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
        }
    }
}
