pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework
import kavul.global_search

// Which servers' results to show: one tick box row per server that returned results.
ColumnLayout {
    id: dialog
    objectName: "serverFilterDialog"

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
        model: dialog.controller.serversWithResults
        delegate: ServerCheckRow {
            required property var modelData
            width: ListView.view.width
            remark: modelData.remark
            address: modelData.address
            ticked: dialog.controller.serverFilter.indexOf(modelData.key) >= 0
            onTickRequested: function (ticked) { dialog.controller.changeFilter(ticked, modelData.key) }
        }
    }
}
