pragma ComponentBehavior: Bound

import QtQuick
import kavul.player_panels
import kavul.framework

// The subtitle track menu; see AudioButton.
TrackMenuButton {
    objectName: "subtitleButton"
    iconName: "subtitles"
    tip: { void Tr.locale; return Tr.tr("Subtitle") }
}
