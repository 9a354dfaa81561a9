import QtQuick
import QtQuick.Controls
import kavul.framework
import kavul.core
import kavul.components
import kavul.home
import "server_actions.js" as Actions

// The servers of the shown list as rows with a menu. Large-screen mode: the
// keyboard-driven list, whose rows also open the Edit/Delete dialog on a long press.
Item {
    id: normalList

    required property HomeController controller
    readonly property ServerSettingObject setting: normalList.controller.serverSetting
    readonly property bool displayUsername: normalList.setting.displayUsername
    property Item upFocusItem: null
    readonly property Item keyboardList: loader.item && loader.item.objectName === "serverKeyboardList" ? loader.item : null

    function open(index) {
        Actions.openAt(controller, index)
    }

    function edit(index) {
        controller.jumpServer(index)
        Router.toNamed(Routes.saveServer)
    }

    // One row, 45 high with its spacing (the keyboard list scrolls by that step).
    component RowCard: Item {
        id: row
        property int rowIndex: -1
        property var server
        property bool longPress: false
        objectName: "serverRow" + rowIndex
        width: parent ? parent.width : 0
        height: 45

        Rectangle {
            anchors.fill: parent
            anchors.topMargin: 2
            anchors.bottomMargin: 2
            radius: 8
            color: "transparent"
            border.color: Theme.current.outlineVariant

            MouseArea {
                anchors.fill: parent
                onClicked: normalList.open(row.rowIndex)
                onPressAndHold: {
                    if (row.longPress)
                        Actions.showBottomSheet(Overlays, normalList.controller, row.rowIndex)
                }
            }
            ServerRow {
                anchors.fill: parent
                server: row.server
                title: row.server && row.server.displayName !== undefined ? row.server.displayName : ""
                iconType: normalList.controller.leadingIconType
                displayUsername: normalList.displayUsername
                MenuButton {
                    width: 36
                    height: 36
                    onEdit: normalList.edit(row.rowIndex)
                    onRemove: normalList.controller.removeServer(row.server.serverKey)
                }
            }
        }
    }

    Component {
        id: smallList
        ListView {
            objectName: "serverList"
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: normalList.controller.filterServers
            delegate: RowCard {
                required property int index
                required property var model
                rowIndex: index
                server: model
                width: ListView.view.width
            }
        }
    }

    Component {
        id: keyboardList
        KeyboardListView {
            objectName: "serverKeyboardList"
            model: normalList.controller.filterServers
            focusIndex: normalList.controller.listFocusIndex
            upFocusItem: normalList.upFocusItem
            delegate: RowCard {
                rowIndex: index
                server: modelData
                longPress: true
            }
            onTapped: index => normalList.open(index)
            onMenuRequested: index => Actions.showBottomSheet(Overlays, normalList.controller, index)
            onFocusIndexRequested: index => normalList.controller.changeListFocusIndex(index)
            Component.onCompleted: if (count > 0) forceActiveFocus()
        }
    }

    Loader {
        id: loader
        anchors.fill: parent
        anchors.margins: 12
        sourceComponent: normalList.controller.isLargeScreen ? keyboardList : smallList
    }
}
