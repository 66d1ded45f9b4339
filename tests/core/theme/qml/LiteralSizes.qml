import QtQuick
import Veltro.Core

Column {
    Text { width: 3; font.pixelSize: 14 }
    Text { font.pointSize: 11 }
    Text { font.pixelSize: raised ? 12 : Theme.type.bodyLarge }
    Text { Component.onCompleted: font.pixelSize = 9 }
    Text { font.pixelSize: Theme.type.bodyHuge }
}
