import QtQuick
import Veltro.Core

// Stand-in until its own view arrives.
Item {
    objectName: "connection_banner_box"
    implicitHeight: 0
}
