import QtQuick

// How the action button comes in when it takes the other's place: it fades in while growing
// from 0.85 to its full size.
ParallelAnimation {
    id: appear
    property Item item
    NumberAnimation {
        target: appear.item
        property: "opacity"
        from: 0
        to: 1
        duration: 150
        easing.type: Easing.OutCubic
    }
    NumberAnimation {
        target: appear.item
        property: "scale"
        from: 0.85
        to: 1
        duration: 150
        easing.type: Easing.OutCubic
    }
}
