import QtQuick
import Veltro.Core
import Veltro.Calls

// Covers every screen: its child, and above it the screen of a call under way and the dialog
// of a microphone or camera refused for good.
Item {
    id: overlay
    objectName: "call_overlay"

    CallScreenState { id: callState }
    CallPermissionDialogState { id: permissionState }

    Loader {
        anchors.fill: parent
        z: 1000
        active: callState.shown
        sourceComponent: CallScreen { call: callState }
    }
    // Made while it shows: the dialog's controls are made with the first refusal, not with the
    // root screen.
    Loader {
        active: permissionState.open
        sourceComponent: CallPermissionDialog { permission: permissionState }
    }
}
