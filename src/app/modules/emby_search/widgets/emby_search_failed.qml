pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework
import kavul.emby_search

// A search that raised an error.
ColumnLayout {
    objectName: "embySearchFailed"
    spacing: 12

    SearchOffIcon {
        Layout.alignment: Qt.AlignHCenter
    }
    Label {
        objectName: "message"
        Layout.alignment: Qt.AlignHCenter
        text: qsTr("Search_failed")
        color: Theme.current.onSurfaceVariant
    }
}
