pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import kavul.fvp_player

// The overlay over the picture: three bars that hide 3 s after the last mouse activity
// (fading over 150 ms, then no longer built), the seek bar with its seek label, a buffering
// spinner, keyboard shortcuts, click to play and vertical-drag volume. A menu, panel or
// drawer opened from a bar belongs to that bar: the bars may fade out under it, but stay
// built until it has closed.
Item {
    id: overlay
    objectName: "desktopControls"

    property GstVideoEngine controller: null
    property Component topButtonBar: null
    property Component primaryButtonBar: null
    property Component bottomButtonBar: null

    property bool mount: true
    property bool shown: true
    property bool buffering: controller ? controller.buffering : false
    property bool seekLabelVisible: false
    // Where the last drag put the label, once there was one.
    property real seekLabelPosition: 0
    property bool seekLabelDragged: false
    readonly property real subtitleVerticalShiftOffset: 56

    // The picture under the bars: a tap plays it.
    Accessible.role: Accessible.Animation

    focus: true
    Component.onCompleted: { forceActiveFocus(); hideTimer.restart() }

    Timer {
        id: hideTimer
        objectName: "hideTimer"
        interval: 3000
        onTriggered: overlay.shown = false
    }
    function popupOpenIn(object) {
        if (!object)
            return false
        // The template: a Menu or a Drawer is no styled Popup.
        if (object instanceof T.Popup)
            return object.visible
        const data = object.data
        if (!data)
            return false
        for (let i = 0; i < data.length; ++i) {
            if (popupOpenIn(data[i]))
                return true
        }
        return false
    }
    function barPopupOpen() {
        return popupOpenIn(topBar) || popupOpenIn(middleBand) || popupOpenIn(bottomBar)
    }
    function unmountIfHidden() {
        if (bars.opacity === 0 && !shown && !barPopupOpen())
            mount = false
    }
    // Popups live in the window's overlay while they are open.
    Connections {
        target: overlay.Overlay.overlay
        function onChildrenChanged() { Qt.callLater(overlay.unmountIfHidden) }
    }
    function activity() {
        mount = true
        shown = true
        hideTimer.restart()
        forceActiveFocus()
    }
    Connections {
        target: overlay.controller
        function onValueChanged() { overlay.buffering = overlay.controller.buffering }
    }

    function clampVolume(v) { return Math.max(0, Math.min(1, v)) }
    function seekBy(seconds) {
        if (controller)
            controller.seekTo(controller.position + seconds * 1000000)
    }
    Keys.onPressed: (event) => {
        if (!controller || event.modifiers !== Qt.NoModifier)
            return
        switch (event.key) {
        case Qt.Key_MediaPlay: controller.play(); break
        case Qt.Key_MediaPause: controller.pause(); break
        case Qt.Key_Space: if (controller.playing) controller.pause(); else controller.play(); break
        case Qt.Key_J: seekBy(-10); break
        case Qt.Key_I: seekBy(10); break
        case Qt.Key_Left: seekBy(-2); break
        case Qt.Key_Right: seekBy(2); break
        case Qt.Key_Up: controller.setVolume(clampVolume(Number((controller.volume + 0.1).toFixed(6)))); break
        case Qt.Key_Down: controller.setVolume(clampVolume(Number((controller.volume - 0.1).toFixed(6)))); break
        default: return
        }
        event.accepted = true
    }

    HoverHandler {
        id: hover
        // A pointer that moved onto a bar's open menu has not left the bars.
        onHoveredChanged: {
            if (hovered) {
                overlay.activity()
            } else if (!overlay.barPopupOpen()) {
                overlay.shown = false
                hideTimer.stop()
            }
        }
        // Frames re-send hover at a still pointer; only a move counts.
        property point last: Qt.point(-1, -1)
        onPointChanged: {
            const p = point.position
            if (!hovered || (p.x === last.x && p.y === last.y))
                return
            last = p
            overlay.activity()
        }
    }

    // Taps play (never pause); a vertical drag changes the volume.
    MouseArea {
        id: pointer
        objectName: "pictureArea"
        anchors.fill: parent
        Accessible.role: Accessible.Animation
        property real lastY: 0
        onPressed: (mouse) => {
            lastY = mouse.y
            if (overlay.mount && mouse.y >= overlay.height - overlay.subtitleVerticalShiftOffset - 10)
                return
            if (overlay.controller)
                overlay.controller.play()
        }
        onPositionChanged: (mouse) => {
            if (!pressed || overlay.seekLabelVisible || !overlay.controller)
                return
            const dy = mouse.y - lastY
            if (Math.abs(dy) < 1)
                return
            lastY = mouse.y
            const c = overlay.controller
            c.setVolume(overlay.clampVolume(Number((c.volume + (dy > 0 ? -0.1 : 0.1)).toFixed(6))))
        }
    }

    Item {
        id: bars
        objectName: "bars"
        anchors.fill: parent
        opacity: overlay.shown ? 1 : 0
        Behavior on opacity {
            NumberAnimation {
                duration: 150
                easing.type: Easing.InOutQuad
            }
        }
        onOpacityChanged: overlay.unmountIfHidden()

        Rectangle {
            anchors.top: parent.top; width: parent.width; height: parent.height / 5
            gradient: Gradient {
                GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0.38) }
                GradientStop { position: 1; color: "transparent" }
            }
        }
        Rectangle {
            anchors.bottom: parent.bottom; width: parent.width; height: parent.height / 2
            gradient: Gradient {
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.38) }
            }
        }
        Column {
            objectName: "barColumn"
            anchors.fill: parent
            visible: overlay.mount
            enabled: overlay.mount
            // Each bar is built while mounted, by a Repeater: Qt 6.4's Loader cannot make a
            // component of a bound file.
            Item {
                id: topBar
                objectName: "topBar"
                width: parent.width; height: 56
                Repeater {
                    model: overlay.mount ? 1 : 0
                    delegate: overlay.topButtonBar
                    onItemAdded: (index, item) => item.anchors.fill = topBar
                }
            }
            Item {
                width: parent.width
                height: parent.height - 56 - 56 - seekBar.height
                Item {
                    id: middleBand
                    objectName: "middleBand"
                    anchors.fill: parent
                    opacity: overlay.buffering ? 0 : 1
                    Behavior on opacity { NumberAnimation { duration: 150 } }
                    Repeater {
                        model: overlay.mount ? 1 : 0
                        delegate: overlay.primaryButtonBar
                        onItemAdded: (index, item) => item.anchors.fill = middleBand
                    }
                }
            }
            FvpDesktopSeekBar {
                id: seekBar
                width: parent.width
                controller: overlay.controller
                onSeekStart: { hideTimer.stop(); overlay.seekLabelVisible = true }
                onSeekUpdate: (duration, fraction) => {
                    overlay.seekLabelPosition = duration * fraction
                    overlay.seekLabelDragged = true
                }
                onSeekEnd: { overlay.seekLabelVisible = false; hideTimer.restart() }
            }
            Item {
                id: bottomBar
                objectName: "bottomBar"
                width: parent.width; height: 56
                Repeater {
                    model: overlay.mount ? 1 : 0
                    delegate: overlay.bottomButtonBar
                    onItemAdded: (index, item) => item.anchors.fill = bottomBar
                }
            }
        }
    }

    Column {
        anchors.centerIn: parent
        spacing: 8
        enabled: false
        BusyIndicator {
            objectName: "bufferingSpinner"
            anchors.horizontalCenter: parent.horizontalCenter
            running: true
            opacity: overlay.buffering ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 150 } }
            palette.dark: "white"
        }
        Rectangle {
            objectName: "seekLabel"
            width: 188; height: 52; radius: 64
            color: "#88000000"
            opacity: overlay.seekLabelVisible ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 150 } }
            Text {
                objectName: "seekLabelText"
                anchors.centerIn: parent
                color: "white"
                font.pixelSize: 14
                readonly property real duration: overlay.controller ? overlay.controller.duration : 0
                // Before any drag the label shows the playing position.
                readonly property real at: overlay.seekLabelDragged ? overlay.seekLabelPosition
                                           : (overlay.controller ? overlay.controller.position : 0)
                text: DurationExtension.text(at, duration) + " / " + DurationExtension.text(duration, duration)
            }
        }
    }
}
