pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.global_search

// The frame of the server dialogs: the title over a list of tick box rows, one per entry
// of `model` (entries with a remark and an address). A row is ticked when `ticks` holds its
// entry's `tickKey` field, or its index when there is no key; a tap asks for the change.
ColumnLayout {
    id: dialog

    property var model
    property var ticks: []
    property string tickKey: ""
    // Asks for the new tick of the row at `index`.
    signal tickRequested(int index, var entry, bool ticked)

    spacing: 12

    Label {
        objectName: "dialogTitle"
        text: qsTr("Select_server")
        font.pixelSize: 18
        font.bold: true
    }

    ListView {
        objectName: "serverList"
        // The dialog frame takes its width from the layout's: a plain width would leave it as
        // narrow as the title, with every remark and address cut.
        Layout.preferredWidth: 340
        Layout.fillWidth: true
        Layout.preferredHeight: 260
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: dialog.model
        delegate: ServerCheckRow {
            required property int index
            required property var modelData
            width: ListView.view.width
            remark: modelData.remark
            address: modelData.address
            ticked: dialog.ticks.indexOf(dialog.tickKey ? modelData[dialog.tickKey] : index) >= 0
            onTickRequested: function (ticked) { dialog.tickRequested(index, modelData, ticked) }
        }
    }
}
