pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework
import kavul.emby_search

// A search without matches.
ColumnLayout {
    objectName: "embySearchEmpty"
    spacing: 12

    SearchOffIcon {
        Layout.alignment: Qt.AlignHCenter
    }
    Label {
        objectName: "message"
        Layout.alignment: Qt.AlignHCenter
        text: qsTr("No_search_result")
        color: Theme.current.onSurfaceVariant
    }
}
