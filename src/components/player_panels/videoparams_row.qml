pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import kavul.framework

// One row of the media information: the translated key and ":" right-aligned in 120, a
// gap of 10, the value taking the rest; both 11, bold, in the body text colour.
RowLayout {
    property string label: ""
    property string value: ""
    spacing: 10
    Text {
        objectName: "paramLabel"
        Layout.preferredWidth: 120
        horizontalAlignment: Text.AlignRight
        text: { void Tr.locale; return Tr.tr(parent.label) + ":" }
        font.pixelSize: 11
        font.bold: true
        color: Theme.current.onSurface
    }
    Text {
        objectName: "paramValue"
        Layout.fillWidth: true
        text: parent.value
        font.pixelSize: 11
        font.bold: true
        elide: Text.ElideRight
        color: Theme.current.onSurface
    }
}
