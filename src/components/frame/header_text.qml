pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import kavul.framework

// A section title above a row: size 15, medium weight, 10 in from the left, top and right.
Item {
    id: header
    property string text: ""

    implicitHeight: label.implicitHeight + 10

    Label {
        id: label
        objectName: "label"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        anchors.topMargin: 10
        text: header.text
        font.pixelSize: 15
        font.weight: Font.Medium
        elide: Text.ElideRight
        color: Theme.current.onSurface
    }
}
