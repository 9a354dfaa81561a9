pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Templates as T

// While `popup` shows, a press beside it closes it and goes no further: the picture under
// it would take the press as a click and play or pause. The popup's own closePolicy leaves
// out CloseOnPressOutside, which lets the press through. Moves and the wheel still reach
// the player; the guard stays until the button is released, so that the release does not
// land on the picture either.
MouseArea {
    id: guard
    objectName: "popupPressGuard"

    required property T.Popup popup

    // Over the whole window in its popup layer, under the popup, from the popup's first
    // opening on.
    Connections {
        target: guard.popup
        function onAboutToShow() {
            const layer = guard.popup.parent ? guard.popup.parent.T.Overlay.overlay : null
            if (layer && guard.parent !== layer)
                guard.parent = layer
        }
    }
    anchors.fill: parent
    z: popup.z - 0.5
    visible: popup.visible || pressed
    acceptedButtons: Qt.AllButtons
    onPressed: popup.close()
}
