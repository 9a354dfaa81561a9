pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import kavul.framework
import kavul.components

// The app bar of the library pages: the back arrow and the centred title over a second bar
// that each page fills (the library's tabs, the item list's count and sort).
ToolBar {
    id: appBar
    objectName: "appBar"

    property string title
    // The second bar's height; its content fills it from the left.
    property real bottomHeight
    default property alias bottomBar: lower.data

    implicitHeight: bar.height + lower.height
    background: Rectangle { color: Theme.current.surface }

    Item {
        id: bar
        width: parent.width
        height: 56

        ToolButton {
            objectName: "backButton"
            anchors.left: parent.left
            anchors.leftMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            contentItem: Glyph { name: "arrow_back" }
            Accessible.name: qsTr("Back")
            onClicked: Router.back()
        }

        Label {
            objectName: "title"
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width - 120)
            text: appBar.title
            font.pixelSize: 18
            elide: Text.ElideRight
            color: Theme.current.onSurface
        }
    }

    Item {
        id: lower
        anchors.top: bar.bottom
        width: parent.width
        height: appBar.bottomHeight
    }
}
