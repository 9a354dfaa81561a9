pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework

// One tick box row of the server dialogs: the remark, and the address under it in small
// grey type. A change of the tick asks for it through tickRequested.
ItemDelegate {
    id: row
    objectName: "serverCheckRow"

    property string remark: ""
    property string address: ""
    property bool ticked: false
    // Asks for the new tick.
    signal tickRequested(bool ticked)

    padding: 4
    Accessible.name: row.remark !== "" ? row.remark : row.address
    onClicked: row.tickRequested(!row.ticked)

    contentItem: RowLayout {
        spacing: 8
        CheckBox {
            objectName: "checkBox"
            checked: row.ticked
            focusPolicy: Qt.NoFocus
            Accessible.name: row.remark !== "" ? row.remark : row.address
            // The row decides; the box only shows.
            onClicked: {
                checked = Qt.binding(() => row.ticked)
                row.tickRequested(!row.ticked)
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                objectName: "remark"
                Layout.fillWidth: true
                text: row.remark
                elide: Text.ElideRight
                color: Theme.current.onSurface
            }
            Label {
                objectName: "address"
                Layout.fillWidth: true
                text: row.address
                font.pixelSize: 11
                maximumLineCount: 1
                elide: Text.ElideRight
                color: "grey"
            }
        }
    }
}
