import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework
import kavul.setting

// The frame of a settings page: an app bar with the centred, translated title and a back
// button, and a scrolling column for the page's content.
Page {
    id: page

    property string titleKey: ""
    required property SettingController controller
    // Large-screen mode as it was when the page was built.
    property bool large: controller.isLargeScreen
    default property alias content: column.data

    Component.onCompleted: large = large

    background: Rectangle { color: Theme.current.surface }

    header: ToolBar {
        background: Rectangle { color: Theme.current.surface }
        Item {
            anchors.fill: parent
            ToolButton {
                objectName: "backButton"
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                text: "\u2190"
                onClicked: Router.back()
            }
            Label {
                objectName: "pageTitle"
                anchors.centerIn: parent
                text: qsTr(page.titleKey)
                font.pixelSize: 20
                color: Theme.current.onSurface
            }
        }
    }

    ScrollView {
        id: scroll
        objectName: "scroll"
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            id: column
            width: scroll.availableWidth
            spacing: 8
        }
    }
}
