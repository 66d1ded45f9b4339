import QtQuick

// The dark box of a video (or a photo) without a picture to show.
Rectangle {
    objectName: "video_placeholder"
    gradient: Gradient {
        GradientStop { position: 0; color: "#3c3c3f" }
        GradientStop { position: 1; color: "#0e0e10" }
    }
}
