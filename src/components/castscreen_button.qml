pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import kavul.framework
import kavul.components

// The cast icon of the detail pages' app bar: opens "/screencast" with the cast request.
ToolButton {
    id: button
    objectName: "castscreenButton"

    property string url: ""
    property var title: null
    // Called with the last position when casting stops (onBack).
    property var backAction: null
    property var media: null
    property var playbackInfo: null

    contentItem: Text {
        font.family: Glyphs.family
        font.pixelSize: 24
        text: Glyphs.of("cast")
        color: Theme.current.onSurface
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    onClicked: PlayActions.cast(url, title, media, playbackInfo, backAction)
}
