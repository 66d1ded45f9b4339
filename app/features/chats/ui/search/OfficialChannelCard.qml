import QtQuick
import Veltro.Core

// Stand-in until its own view arrives.
Item {
    objectName: "official_channel_card"
    implicitHeight: 160
}
