import QtQuick
import Veltro.Core

// Stand-in until its own view arrives.
Item {
    objectName: "folder_rail"
    implicitWidth: 76
}
