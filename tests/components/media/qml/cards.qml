import QtQuick
import kavul.framework
import kavul.components

// Cards of every kind side by side, and a stand-in for the home page's controller.
Item {
    id: root
    width: 1280
    height: 720

    property var film
    property var episode
    property var removed: []
    property var tapped: []

    QtObject {
        id: fakeHome
        function removeFromResume(item) { root.removed = root.removed.concat([item.Id]) }
    }

    MediaCardV { objectName: "filmV"; x: 10; y: 10; width: 120; media: root.film }
    MediaCardV { objectName: "episodeV"; x: 140; y: 10; width: 120; media: root.episode }
    MediaCardS {
        objectName: "filmS"; x: 270; y: 10; width: 120; media: root.film
        onOpening: item => root.tapped = root.tapped.concat(["S " + item.Id + " at " + Router.depth])
    }
    MediaCardH {
        objectName: "episodeHWithTap"; x: 400; y: 10; width: 312; media: root.episode
        episodeInPlace: true
        onEpisodeTapped: item => root.tapped = root.tapped.concat(["H " + item.Id])
    }
    MediaCardH { objectName: "episodeH"; x: 730; y: 10; width: 312; media: root.episode }
    MediaCardH { objectName: "noActions"; x: 10; y: 300; width: 312; media: root.film }
    MediaCardH {
        objectName: "continueCard"; x: 400; y: 300; width: 312; media: root.episode
        actions: ["remove"]
        onRemoveConfirmed: media => fakeHome.removeFromResume(media)
    }
    MediaCardH { objectName: "noController"; x: 730; y: 300; width: 312; media: root.film; actions: ["remove"] }

    OverlayLayer { anchors.fill: parent }
}
