import QtQuick
import kavul.framework
import kavul.core
import kavul.components

// The play button both ways, the sort button, the server logo and the empty state.
Item {
    id: root
    width: 1280
    height: 720

    property var film
    property PlaySettingObject playSetting: null
    property MpvSettingObject mpvSetting: null
    property var server
    property var picked: []
    property int doubleTaps: 0
    property int refreshes: 0
    // Router.depth when a play button emitted opening.
    property var openings: []
    property var order: "Descending"
    property int sortIndex: 0

    PlayButton {
        objectName: "playMpv"; x: 10; y: 10; width: 200
        item: root.film; enableMPV: true; playerSetting: root.playSetting; mpvSetting: root.mpvSetting
        onOpening: root.openings = root.openings.concat([Router.depth])
    }
    PlayButton {
        objectName: "playSecond"; x: 220; y: 10; width: 200
        item: root.film; enableMPV: false; playerSetting: root.playSetting; mpvSetting: root.mpvSetting
        onOpening: root.openings = root.openings.concat([Router.depth])
    }
    SortButton {
        objectName: "sort"; x: 10; y: 100
        currentIndex: root.sortIndex; order: root.order; options: LibraryType.sortTypeVideo
        onPicked: i => root.picked = root.picked.concat([i])
    }
    ServerLogo {
        objectName: "logo"; x: 600; y: 10
        server: root.server
        onDoubleTapped: root.doubleTaps += 1
    }
    EmptyData {
        objectName: "empty"; x: 600; y: 200; width: 600
        message: "Nothing"
        onRefreshRequested: root.refreshes += 1
    }
}
