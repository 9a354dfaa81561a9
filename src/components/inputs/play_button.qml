pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework
import kavul.core
import kavul.components

// The wide play button of the detail pages: "Play", or the time left of a started item.
// A tap opens the libmpv player when enableMPV is on, else the second player; a long
// press always opens the second player. Both emit opening first.
Button {
    id: button
    objectName: "playButton"

    property embyItem item
    property playbackInfo playBackinfo
    property bool hasPlaybackInfo: false
    property playSite site
    property selectedMedia media
    property bool hasMedia: false
    // Called with the last position when the player closes (onBack).
    property callback backCallback
    property bool enableMPV: true
    property PlaySettingObject playerSetting: null
    property MpvSettingObject mpvSetting: null
    // The season's episodes the player may move through, else null.
    property ItemListModel episodes: null

    // Before the player route opens.
    signal opening(bool longPress)

    readonly property string label: { void Tr.locale; return PlayActions.label(item) }

    // The typed play request, made when the button is pressed so that the episodes are
    // copied as they are then.
    function request() {
        const request = PlayActions.request(playerSetting, mpvSetting)
        request.enableMPV = enableMPV
        request.site = site
        if (hasMedia)
            request.media = media
        if (hasPlaybackInfo)
            request.playBackinfo = playBackinfo
        if (episodes)
            request.episodes = episodes.records
        request.onBack = backCallback
        return request
    }

    function open(longPress) {
        opening(longPress)
        PlayActions.play(request(), longPress)
    }

    highlighted: true
    implicitHeight: 48
    Accessible.role: Accessible.Button
    Accessible.name: label

    contentItem: RowLayout {
        spacing: 6
        Item { Layout.fillWidth: true }
        Text {
            font.family: Glyphs.family
            font.pixelSize: 22
            text: Glyphs.of("play_arrow")
            color: Theme.current.onPrimary
        }
        Label {
            objectName: "label"
            text: button.label
            color: Theme.current.onPrimary
        }
        Item { Layout.fillWidth: true }
    }

    onClicked: open(false)
    onPressAndHold: open(true)
}
