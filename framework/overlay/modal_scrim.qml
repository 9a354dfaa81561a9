import QtQuick
import kavul.framework

// The veil a modal popup lays over the page. The style's dark dim is a light veil that
// washes a dark page out; a dark theme gets a dark scrim like the light one.
Rectangle {
    objectName: "modalScrim"
    color: Theme.current.dark ? Qt.rgba(0, 0, 0, 0.6) : Qt.rgba(0x30 / 255, 0x30 / 255, 0x30 / 255, 0.6)
}
