pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework
import kavul.global_search

// Which saved servers to search: one tick box row per saved server, in saved order.
ColumnLayout {
    id: dialog
    objectName: "serverChoiceDialog"

    required property GlobalSearchController controller

    width: 340
    spacing: 12

    Label {
        objectName: "dialogTitle"
        text: qsTr("Select_server")
        font.pixelSize: 18
        font.bold: true
    }

    ListView {
        objectName: "serverList"
        Layout.fillWidth: true
        Layout.preferredHeight: 260
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: dialog.controller.savedServers
        delegate: ServerCheckRow {
            required property int index
            required property var modelData
            width: ListView.view.width
            remark: modelData.remark
            address: modelData.address
            ticked: dialog.controller.selectedServerIndexes.indexOf(index) >= 0
            onTickRequested: function (ticked) { dialog.controller.setServerChosen(index, ticked) }
        }
    }
}
