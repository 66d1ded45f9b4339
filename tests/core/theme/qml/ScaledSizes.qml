import QtQuick
import Veltro.Core

Column {
    Text { font.pixelSize: Theme.type.bodyMedium; width: 20 }
    Text { font.pixelSize: avatar.radius * 0.7 }
    Text { font.pixelSize: raised ? Theme.type.bodySmall : Theme.type.bodyLarge }
}
