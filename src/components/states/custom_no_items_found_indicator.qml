pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework

// The first page of a paged grid came back empty.
Item {
    id: box
    objectName: "customNoItemsFoundIndicator"

    implicitHeight: column.implicitHeight + 32

    ColumnLayout {
        id: column
        anchors.centerIn: parent
        width: Math.min(box.width - 32, 480)
        spacing: 16

        Label {
            objectName: "title"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: qsTr("No_items_found")
            font.pixelSize: 22
            color: Theme.current.onSurface
        }

        Label {
            objectName: "message"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: qsTr("List_is_empty")
            color: Theme.current.onSurfaceVariant
        }
    }
}
