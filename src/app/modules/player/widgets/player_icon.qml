pragma ComponentBehavior: Bound

import QtQuick
import kavul.components

// One Material icon of the player's bars, white, `size` pixels square.
Text {
    property string name: ""
    property real size: 24

    readonly property var codes: ({
        "navigate_before": "\ue408",
        "skip_previous": "\ue045",
        "skip_next": "\ue044",
        "play_arrow": "\ue037",
        "pause": "\ue034",
        "volume_up": "\ue050",
        "volume_off": "\ue04f",
        "fullscreen": "\ue5d0",
        "fullscreen_exit": "\ue5d1",
        "video_collection": "\ue04a"
    })

    text: codes[name] || ""
    font.family: Glyphs.family
    font.pixelSize: size
    width: size
    height: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    color: "white"
    renderType: Text.QtRendering
}
