pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework
import kavul.core
import kavul.components
import kavul.home

// A compact server row: icon 36 x 36, the display name, and the user name or "***".
Item {
    id: row

    property server server
    // HomeController.leadingIconType.
    property int iconType: 2
    property bool displayUsername: true
    property string title: ""
    // Content at the end of the row (a menu button, ...).
    default property alias trailing: trailingBox.data

    implicitHeight: 41

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 4
        spacing: 12

        LeadingIcon {
            Layout.preferredWidth: 36
            Layout.preferredHeight: 36
            server: row.server
            iconType: row.iconType
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            Label {
                objectName: "rowTitle"
                Layout.fillWidth: true
                text: row.title
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 14
            }
            Label {
                objectName: "rowSubtitle"
                Layout.fillWidth: true
                text: row.displayUsername ? row.server.username : "***"
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 12
                color: Theme.current.onSurfaceVariant
            }
        }
        Item {
            id: trailingBox
            Layout.preferredWidth: childrenRect.width
            Layout.preferredHeight: childrenRect.height
        }
    }
}
