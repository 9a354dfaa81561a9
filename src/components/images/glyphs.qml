pragma Singleton
pragma ComponentBehavior: Bound
import QtQuick
import kavul.components

// Material Icons (Apache-2.0, from Debian's fonts-material-design-icons-iconfont), built
// into the module. Draw one with Glyph { name: "home" } or Text { font.family: Glyphs.family;
// text: Glyphs.of("home") }.
QtObject {
    readonly property string family: IconFont.family

    // Code points by icon name; a var, as no typed property holds a map.
    readonly property var codes: ({
        "add": "\ue145",
        "arrow_back": "\ue5c4",
        "arrow_drop_down": "\ue5c5",
        "broken_image": "\ue3ad",
        "cast": "\ue307",
        "check": "\ue5ca",
        "close": "\ue5cd",
        "delete": "\ue872",
        "drag_handle": "\ue25d",
        "edit": "\ue3c9",
        "error_outline": "\ue001",
        "expand_more": "\ue5cf",
        "favorite_border": "\ue87e",
        "flag": "\ue153",
        "grid_view": "\ue9b0",
        "home": "\ue88a",
        "image": "\ue3f4",
        "more_vert": "\ue5d4",
        "movie": "\ue02c",
        "person": "\ue7fd",
        "person_outline": "\ue7ff",
        "play_arrow": "\ue037",
        "refresh": "\ue5d5",
        "remove": "\ue15b",
        "search": "\ue8b6",
        "settings": "\ue8b8",
        "share": "\ue80d",
        "sort": "\ue164",
        "speed": "\ue9e4",
        "view_list": "\ue8ef",
        "visibility": "\ue8f4",
        "visibility_off": "\ue8f5"
    })

    // The glyph of a name above ("home", "more_vert", ...); "" for an unknown name.
    function of(name) {
        const code = codes[name]
        return code === undefined ? "" : code
    }
}
