pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import kavul.framework
import kavul.core
import kavul.components

// The cast icon of the detail pages' app bar: opens "/screencast" with the cast request.
ToolButton {
    id: button
    objectName: "castscreenButton"

    property string url: ""
    property string title
    // Called with the last position when casting stops (onBack).
    property callback backCallback
    property selectedMedia media
    property bool hasMedia: false
    property playbackInfo playbackInfo
    property bool hasPlaybackInfo: false

    function request() {
        const request = PlayActions.castRequest()
        request.url = url
        request.title = title
        if (hasMedia)
            request.media = media
        if (hasPlaybackInfo)
            request.playbackInfo = playbackInfo
        request.onBack = backCallback
        return request
    }

    Accessible.role: Accessible.Button
    Accessible.name: qsTr("Cast_screen")

    contentItem: Text {
        font.family: Glyphs.family
        font.pixelSize: 24
        text: Glyphs.of("cast")
        color: Theme.current.onSurface
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    onClicked: PlayActions.cast(request())
}
