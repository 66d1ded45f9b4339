import QtQuick
import QtQuick.Layouts
import Veltro.Core
import Veltro.People

Rectangle {
    Layout.fillWidth: true
    Layout.topMargin: 4
    Layout.bottomMargin: 4
    implicitHeight: 1
    color: Theme.colors.outlineVariant
}
