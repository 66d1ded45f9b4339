import QtQuick
import Veltro.Core

// Stand-in until its own view arrives.
Item {
    objectName: "folder_strip"
    implicitHeight: 0
}
