import QtQuick
import kavul.framework

// The hover state of a card: a veil of the on-surface colour over its picture while the
// pointer rests on the card (darker in the light theme, lighter in the dark one).
Rectangle {
    objectName: "hoverVeil"
    property bool shown: false
    visible: shown
    radius: 10
    color: Qt.rgba(Theme.current.onSurface.r, Theme.current.onSurface.g, Theme.current.onSurface.b, 0.16)
}
