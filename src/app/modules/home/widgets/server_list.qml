pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import kavul.framework
import kavul.core
import kavul.components
import kavul.home

// The body of the server list: nothing while no server is saved; else the drag-and-drop
// list of every saved server (ServerSetting.dragAndDropSort true or absent), the grid
// (showType 0) or the list.
Item {
    id: serverList

    required property HomeController controller
    readonly property ServerSettingObject setting: serverList.controller.serverSetting
    readonly property bool dragAndDrop: serverList.setting.dragAndDropSort
    // The item ArrowUp on the first card or row hands the focus to.
    property Item upFocusItem: null
    readonly property Item keyboardGrid: host.item instanceof GridList ? host.item.keyboardGrid : null
    readonly property Item keyboardList: host.item instanceof NormalList ? host.item.keyboardList : null
    Component {
        id: dragList
        DragAndDropList {
            id: dragListView
            objectName: "serverDragList"
            anchors.fill: parent
            // Only the drag-and-drop display reads the list.
            items: serverList.dragAndDrop ? serverList.controller.servers.entries : []
            keyRole: "serverKey"
            // A move that could not be saved leaves the list as it was: the rows go back.
            onReordered: (from, to) => serverList.controller.moveServer(from, to).then(() => dragListView.sync())
            delegate: Item {
                id: dragRow
                required property int index
                required property server modelData
                readonly property string displayName: serverList.controller.servers.displayName(dragRow.modelData)
                objectName: "dragRow"
                height: 45
                Accessible.role: Accessible.ListItem
                Accessible.name: dragRow.displayName
                Accessible.onPressAction: serverList.controller.openServer(dragRow.modelData.serverKey)
                // Reached by the arrows and Tab; Return, Enter and Space open it.
                activeFocusOnTab: true
                ServerRow {
                    anchors.fill: parent
                    server: dragRow.modelData
                    title: dragRow.displayName
                    iconType: serverList.controller.leadingIconType
                    displayUsername: serverList.setting.displayUsername
                }
                TapHandler {
                    onTapped: serverList.controller.openServer(dragRow.modelData.serverKey)
                }
            }
        }
    }

    Component {
        id: grid
        GridList { anchors.fill: parent; controller: serverList.controller; upFocusItem: serverList.upFocusItem }
    }

    Component {
        id: list
        NormalList { anchors.fill: parent; controller: serverList.controller; upFocusItem: serverList.upFocusItem }
    }

    ComponentHost {
        id: host
        anchors.fill: parent
        sourceComponent: serverList.controller.servers.count === 0 ? null
                         : serverList.dragAndDrop ? dragList
                         : serverList.controller.showType === 0 ? grid : list
    }
}
