pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework

// The translated heading of a group of settings rows.
Label {
    property string key: ""

    Layout.fillWidth: true
    Layout.leftMargin: 16
    Layout.topMargin: 8
    text: qsTr(key)
    font.pixelSize: 18
    font.bold: true
    color: Theme.current.onSurface
}
