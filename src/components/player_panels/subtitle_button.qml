pragma ComponentBehavior: Bound

import QtQuick
import kavul.player_panels
import kavul.framework

// The subtitle track menu; see AudioButton.
TrackMenuButton {
    objectName: "subtitleButton"
    property var selects: null
    iconName: "subtitles"
    tip: { void Tr.locale; return Tr.tr("Subtitle") }
    rows: selects ? PanelRows.fromSelects(selects) : []
}
