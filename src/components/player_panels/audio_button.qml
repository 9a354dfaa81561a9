pragma ComponentBehavior: Bound

import QtQuick
import kavul.player_panels
import kavul.framework

// The audio track menu. The second player gives `selects` (its TrackSelect list: a row per
// stream, value = index); the libmpv player gives `rows` directly and pickSelected.
TrackMenuButton {
    objectName: "audioButton"
    property var selects: null
    iconName: "audiotrack"
    tip: { void Tr.locale; return Tr.tr("Audio_track") }
    rows: selects ? PanelRows.fromSelects(selects) : []
}
