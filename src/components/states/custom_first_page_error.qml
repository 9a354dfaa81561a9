pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework
import kavul.core
import kavul.components

// The first page of a paged grid failed: the title, the error when there is one, and
// "Try_again", which starts the paging again from the first page.
Item {
    id: box
    objectName: "customFirstPageError"

    property PagedListModel pagingController

    implicitHeight: column.implicitHeight + 32

    ColumnLayout {
        id: column
        anchors.centerIn: parent
        width: Math.min(box.width - 32, 480)
        spacing: 0

        Label {
            objectName: "title"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: qsTr("Request_first_page_failed")
            font.pixelSize: 22
            color: Theme.current.onSurface
        }

        Label {
            objectName: "error"
            Layout.fillWidth: true
            Layout.topMargin: 16
            visible: box.pagingController !== null && box.pagingController.error !== ""
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: box.pagingController ? box.pagingController.error : ""
            color: Theme.current.onSurfaceVariant
        }

        Button {
            objectName: "tryAgainButton"
            Layout.topMargin: 48
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 200
            Layout.preferredHeight: 50
            text: qsTr("Try_again")
            contentItem: Label {
                text: qsTr("Try_again")
                color: Theme.current.onPrimary
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                radius: StyleString.lgRadius
                color: Theme.current.primary
            }
            onClicked: {
                if (box.pagingController)
                    box.pagingController.refresh()
            }
        }
    }
}
