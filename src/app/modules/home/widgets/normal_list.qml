pragma ComponentBehavior: Bound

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
    readonly property Item keyboardList: host.item && host.item.objectName === "serverKeyboardList" ? host.item : null

    function open(index) {
        Actions.openAt(normalList.controller, index)
    }

    function edit(index) {
        normalList.controller.jumpServer(index)
        Router.toNamed(Routes.saveServer)
    }

    // One row, 45 high with its spacing (the keyboard list scrolls by that step).
    component RowCard: Item {
        id: row
        property int rowIndex: -1
        property server server
        property string displayName
        property bool longPress: false
        objectName: "serverRow" + rowIndex
        height: 45
        Accessible.role: Accessible.ListItem
        Accessible.name: row.displayName
        Accessible.onPressAction: normalList.open(row.rowIndex)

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
                title: row.displayName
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
            anchors.fill: parent
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: normalList.controller.filterServers
            delegate: RowCard {
                id: smallRow
                required property int index
                // The row's roles.
                required server
                required displayName
                rowIndex: smallRow.index
                width: ListView.view.width
            }
        }
    }

    Component {
        id: keyboardList
        KeyboardListView {
            id: keyboardListView
            objectName: "serverKeyboardList"
            anchors.fill: parent
            model: normalList.controller.filterServers
            focusIndex: normalList.controller.listFocusIndex
            upFocusItem: normalList.upFocusItem
            delegate: RowCard {
                id: keyboardRow
                required property int index
                // The row's roles.
                required server
                required displayName
                rowIndex: keyboardRow.index
                width: ListView.view.width
                longPress: true
            }
            onTapped: index => normalList.open(index)
            onMenuRequested: index => Actions.showBottomSheet(Overlays, normalList.controller, index)
            onFocusIndexRequested: index => normalList.controller.changeListFocusIndex(index)
            Component.onCompleted: if (keyboardListView.count > 0) keyboardListView.forceActiveFocus()
        }
    }

    ComponentHost {
        id: host
        anchors.fill: parent
        anchors.margins: 12
        sourceComponent: normalList.controller.isLargeScreen ? keyboardList : smallList
    }
}
