pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework

// The app bar of the user pages: the back arrow, the page's title, then the page's own
// buttons.
ToolBar {
    id: bar
    objectName: "appBar"

    property string title
    default property alias actions: row.data

    background: Rectangle { color: Theme.current.surface }

    RowLayout {
        id: row
        anchors.fill: parent

        ToolButton { objectName: "backButton"; text: "\u2190"; Accessible.name: qsTr("Back"); onClicked: Router.back() }
        Label {
            objectName: "pageTitle"
            text: bar.title
            font.pixelSize: 20
            Layout.fillWidth: true
            color: Theme.current.onSurface
        }
    }
}
