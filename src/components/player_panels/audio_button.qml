pragma ComponentBehavior: Bound

import QtQuick
import kavul.player_panels
import kavul.framework

// The audio track menu: its entries are a player controller's audioMenu.
TrackMenuButton {
    objectName: "audioButton"
    iconName: "audiotrack"
    tip: { void Tr.locale; return Tr.tr("Audio_track") }
}
