pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework
import kavul.core
import kavul.components
import kavul.screencast

// The cast screen: the DLNA devices found on the network; pulling down searches again, a
// tap on a renderer opens the remote dialog.
Page {
    id: page
    objectName: "screencastView"

    required property ScreencastController controller
    // True from a pull until discovery has started again.
    property bool refreshing: false
    readonly property bool failed: controller.apiState === APIState.Failure

    // Material Icons code points.
    readonly property string wirelessIcon: "\ue63e"
    readonly property string routerIcon: "\ue328"

    function pullRefresh() {
        if (!controller || refreshing)
            return
        refreshing = true
        controller.refresh().then(function () { page.refreshing = false })
    }

    background: Rectangle { color: Theme.current.surface }

    header: ToolBar {
        implicitHeight: 56
        background: Rectangle { color: Theme.current.surface }
        ToolButton {
            objectName: "backButton"
            Accessible.name: qsTr("Back")
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            contentItem: Text {
                font.family: Glyphs.family
                font.pixelSize: 24
                text: Glyphs.of("arrow_back")
                color: Theme.current.onSurface
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            onClicked: Router.back()
        }
        Label {
            objectName: "titleLabel"
            anchors.centerIn: parent
            text: qsTr("Cast_screen")
            font.pixelSize: 20
            color: Theme.current.onSurface
        }
    }

    BusyIndicator {
        objectName: "refreshIndicator"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 8
        z: 2
        running: page.refreshing
        visible: running
    }

    ListView {
        id: list
        objectName: "deviceList"
        anchors.fill: parent
        visible: !page.failed
        boundsBehavior: Flickable.DragOverBounds
        model: page.controller.deviceList
        spacing: 4
        topMargin: 8

        onDragEnded: {
            if (contentY < -originY - topMargin - 70)
                page.pullRefresh()
        }

        delegate: ItemDelegate {
            id: card
            required property int index
            required property string friendlyName
            required property string subtitle
            required property bool supported
            objectName: "deviceCard_" + index
            Accessible.name: friendlyName
            width: ListView.view.width

            contentItem: RowLayout {
                spacing: 16
                Text {
                    objectName: "deviceIcon"
                    font.family: Glyphs.family
                    font.pixelSize: 28
                    text: card.supported ? page.wirelessIcon : page.routerIcon
                    color: Theme.current.onSurface
                    property bool supported: card.supported
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        objectName: "deviceName"
                        Layout.fillWidth: true
                        text: card.friendlyName
                        font.bold: true
                        elide: Text.ElideRight
                        color: Theme.current.onSurface
                    }
                    Label {
                        objectName: "deviceSubtitle"
                        Layout.fillWidth: true
                        text: card.subtitle
                        font.pixelSize: 12
                        maximumLineCount: 2
                        wrapMode: Text.WrapAnywhere
                        elide: Text.ElideRight
                        color: Theme.current.onSurfaceVariant
                    }
                }
            }

            onClicked: page.controller.openDevice(index)
        }
    }

    EmptyData {
        objectName: "failureView"
        anchors.fill: parent
        visible: page.failed
        message: page.controller.errorMessage
        onRefreshRequested: page.controller.init()
    }
}
