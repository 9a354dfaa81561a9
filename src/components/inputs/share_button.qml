pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import kavul.framework
import kavul.components

// The share icon of the detail pages: opens the external-player sheet for `url`.
ToolButton {
    id: button
    objectName: "shareButton"

    // The stream address of the chosen version on the chosen mirror.
    property string url: ""

    function showSheet() {
        Overlays.openBottomSheet(Qt.resolvedUrl("share_sheet.qml"), { url: button.url })
    }

    contentItem: Text {
        font.family: Glyphs.family
        font.pixelSize: 24
        text: Glyphs.of("share")
        color: Theme.current.onSurface
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    Accessible.name: qsTr("External_player")
    onClicked: showSheet()
}
