pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import kavul.framework
import kavul.components

// A later page of a paged grid failed, shown at the grid's end: a tap anywhere repeats the
// request that failed.
Item {
    id: box
    objectName: "customNewPageError"

    property PagedListModel pagingController

    implicitWidth: column.implicitWidth + 40
    implicitHeight: column.implicitHeight + 40

    Column {
        id: column
        anchors.centerIn: parent
        spacing: 10

        Label {
            objectName: "title"
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Request_failed")
            color: Theme.current.onSurface
        }

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            font.family: Glyphs.family
            font.pixelSize: 24
            text: Glyphs.of("refresh")
            color: Theme.current.onSurface
        }
    }

    MouseArea {
        objectName: "tapArea"
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: box.retry()
    }

    function retry() {
        if (box.pagingController)
            box.pagingController.retryLastFailedRequest()
    }

    Accessible.role: Accessible.Button
    Accessible.name: qsTr("Request_failed") + ", " + qsTr("Try_again")
    Accessible.onPressAction: box.retry()
}
