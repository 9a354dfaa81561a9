pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import kavul.components

// Dims its content with a white spinner while isLoading: the layer fades in and out over
// 300 ms and, while present, takes all pointer input, so the content cannot be used until
// the fade-out has ended. A change during a fade reverses it from where it stands.
Item {
    id: overlay

    property bool isLoading: false

    // Present from the start of a fade-in until a fade-out has ended.
    property bool layerPresent: false
    // 0 … 1, the layer's opacity.
    property real progress: 0

    default property alias content: holder.data

    function fadeTo(target) {
        fade.stop()
        if (target > 0)
            layerPresent = true
        fade.from = progress
        fade.to = target
        fade.duration = Math.round(300 * Math.abs(target - progress))
        fade.start()
    }

    onIsLoadingChanged: fadeTo(isLoading ? 1 : 0)
    Component.onCompleted: {
        if (isLoading)
            fadeTo(1)
    }

    Item {
        id: holder
        anchors.fill: parent
    }

    NumberAnimation {
        id: fade
        target: overlay
        property: "progress"
        onFinished: {
            if (overlay.progress <= 0)
                overlay.layerPresent = false
        }
    }

    Rectangle {
        id: layer
        objectName: "loadingLayer"
        anchors.fill: parent
        visible: overlay.layerPresent
        opacity: overlay.progress
        color: Qt.rgba(0, 0, 0, 0.5)
        z: 1

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            hoverEnabled: true
            preventStealing: true
            onWheel: function (wheel) { wheel.accepted = true }
        }

        BusyIndicator {
            objectName: "progressIndicator"
            anchors.centerIn: parent
            running: layer.visible
            palette.dark: "white"
        }
    }
}
