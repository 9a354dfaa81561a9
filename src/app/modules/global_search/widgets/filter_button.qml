pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import kavul.framework
import kavul.components
import kavul.global_search

// Opens the result filter, when some server returned results.
ToolButton {
    id: button
    objectName: "filterButton"

    required property GlobalSearchController controller

    implicitWidth: 32
    implicitHeight: 28
    padding: 0
    focusPolicy: Qt.TabFocus
    Accessible.name: qsTr("Filter")
    contentItem: Text {
        text: "\ue152"
        font.family: Glyphs.family
        font.pixelSize: 18
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: Theme.current.onSurfaceVariant
    }
    onClicked: {
        if (button.controller.serversWithResults.count > 0)
            Overlays.openDialog(Qt.resolvedUrl("server_filter_dialog.qml"), { controller: button.controller })
    }
}
