pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.global_search

// The frame of the server dialogs: the title over a list of tick box rows, one per row of
// `model`, ticked as the model says; a tap asks for the change.
ColumnLayout {
    id: dialog

    required property ServerCheckModel model
    // Asks for the new tick of the row at `index`, of the server with that key.
    signal tickRequested(int index, string serverKey, bool ticked)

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
            id: checkRow
            required property int index
            required property string serverKey
            required remark
            required address
            required ticked
            width: ListView.view.width
            onTickRequested: ticked => dialog.tickRequested(checkRow.index, checkRow.serverKey, ticked)
        }
    }
}
