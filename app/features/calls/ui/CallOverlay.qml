import QtQuick

// Covers every screen: its child, and above it the screen of a call under way once calls exist.
Item {
    objectName: "call_overlay"
}
