import QtQuick
import QtQuick.Controls
import kavul.framework

// Stands in for a page whose module has not landed yet: shows the route's name.
Page {
    id: page
    objectName: "placeholderPage"
    readonly property string routeName: route ? route.routeName : ""

    Column {
        anchors.centerIn: parent
        spacing: 16

        Label {
            objectName: "routeName"
            anchors.horizontalCenter: parent.horizontalCenter
            text: page.routeName
            font.pixelSize: 20
        }

        Button {
            objectName: "backButton"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: Router.depth > 1
            text: qsTr("Back")
            onClicked: Router.back()
        }
    }
}
