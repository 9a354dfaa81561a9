pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import kavul.framework

// A card of settings rows; the rows stand in a column, dividers between them are the
// page's.
Rectangle {
    default property alias rows: column.data

    Layout.fillWidth: true
    Layout.leftMargin: 12
    Layout.rightMargin: 12
    implicitHeight: column.implicitHeight
    radius: 12
    color: Theme.current.surfaceVariant

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 0
    }
}
