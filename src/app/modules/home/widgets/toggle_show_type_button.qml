pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import kavul.components

// Switches the server list between grid (0) and list (1); its icon is the display it
// switches to.
ToolButton {
    id: button

    property int showType: 0
    property bool disabled: false

    signal toggle(int showType)

    objectName: "toggleShowTypeButton"
    // Says the display it switches to, as its icon does.
    Accessible.name: qsTr(showType === 0 ? "list" : "grid")
    focusPolicy: Qt.TabFocus
    readonly property string glyph: showType === 0 ? "view_list" : "grid_view"
    contentItem: Glyph { name: button.glyph }
    onClicked: {
        if (!disabled)
            toggle(showType === 0 ? 1 : 0)
    }
}
