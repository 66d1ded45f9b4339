import QtQuick
import QtQuick.Controls.Basic
import Veltro.Core

// The search field of a panel section: a search icon and a hint; every edit is handed on.
TextField {
    id: field
    Accessible.name: placeholderText
    signal edited(string text)

    implicitHeight: 48
    placeholderTextColor: Theme.colors.onSurfaceVariant
    font.family: Theme.fontFamily
    font.pixelSize: Theme.type.message
    color: Theme.colors.onSurface
    selectionColor: Theme.colors.primary
    selectedTextColor: Theme.colors.onPrimary
    verticalAlignment: TextInput.AlignVCenter
    leftPadding: 44
    rightPadding: 14
    inputMethodHints: Qt.ImhNoPredictiveText
    onTextEdited: edited(text)
    background: FieldFrame { outlined: true; focused: field.activeFocus }
    Icon {
        name: "search"
        size: 20
        x: 14
        anchors.verticalCenter: parent.verticalCenter
    }
}
