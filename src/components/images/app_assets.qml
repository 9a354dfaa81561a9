pragma Singleton
pragma ComponentBehavior: Bound
import QtQml

// The pictures that ship with the program, built into the module.
QtObject {
    readonly property string base: "qrc:/qt/qml/kavul/components/assets/"
    readonly property url kavulLogo: base + "icon/kavul.svg"
    readonly property url kavulPng: base + "icon/kavul.png"
    readonly property url embyLogo: base + "images/emby.svg"
    readonly property url potplayerLogo: base + "images/potplayer.svg"
    readonly property url vlcLogo: base + "images/vlc.svg"
    readonly property url imdbLogo: base + "images/imdb.svg"
    readonly property url tmdbLogo: base + "images/tmdb.svg"
    readonly property url traktLogo: base + "images/trakt.svg"
    readonly property url tvdbLogo: base + "images/tv-db.svg"

    // "assets/images/vlc.svg" and the like, as the bundled picture's address.
    function url(path) {
        return base + String(path).replace(/^assets\//, "")
    }
}
