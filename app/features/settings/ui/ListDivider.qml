import QtQuick
import QtQuick.Layouts
import Veltro.Core

// A thin line between groups of tiles.
Rectangle {
    Layout.fillWidth: true
    implicitHeight: 1
    color: Theme.colors.outlineVariant
}
