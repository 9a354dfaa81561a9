pragma Singleton
pragma ComponentBehavior: Bound
import QtQuick
import kavul.components

// Material Icons code points of the player controls, drawn in the shared icon font.
QtObject {
    readonly property string family: Glyphs.family
    function of(name: string): string {
        switch (name) {
        case "audiotrack": return "\ue3a1"
        case "subtitles": return "\ue048"
        case "fit_screen": return "\ue85b"
        case "info_outline": return "\ue88f"
        case "video_library":
        case "video_collection": return "\ue04a"
        case "navigate_before": return "\ue408"
        case "check_circle": return "\ue86c"
        case "add": return "\ue145"
        case "remove": return "\ue15b"
        case "play_arrow": return "\ue037"
        case "pause": return "\ue034"
        case "skip_next": return "\ue044"
        case "skip_previous": return "\ue045"
        case "fullscreen": return "\ue5d0"
        case "fullscreen_exit": return "\ue5d1"
        case "volume_up": return "\ue050"
        case "volume_down": return "\ue04d"
        case "volume_off": return "\ue04f"
        default: return ""
        }
    }
}
