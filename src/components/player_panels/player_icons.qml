pragma Singleton
pragma ComponentBehavior: Bound
import QtQuick
import kavul.components

// Material Icons code points of the player controls, drawn in the shared icon font.
QtObject {
    readonly property string family: Glyphs.family
    readonly property var codes: ({
        "audiotrack": "\ue3a1",
        "subtitles": "\ue048",
        "fit_screen": "\ue85b",
        "info_outline": "\ue88f",
        "video_library": "\ue04a",
        "navigate_before": "\ue408",
        "check_circle": "\ue86c",
        "add": "\ue145",
        "remove": "\ue15b",
        "play_arrow": "\ue037",
        "pause": "\ue034",
        "skip_next": "\ue044",
        "skip_previous": "\ue045",
        "fullscreen": "\ue5d0",
        "fullscreen_exit": "\ue5d1",
        "volume_up": "\ue050",
        "volume_down": "\ue04d",
        "volume_off": "\ue04f"
    })
    function of(name) { return codes[name] || "" }
}
