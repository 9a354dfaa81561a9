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
    readonly property Item keyboardGrid: loader.item && loader.item.keyboardGrid !== undefined ? loader.item.keyboardGrid : null
    readonly property Item keyboardList: loader.item && loader.item.keyboardList !== undefined ? loader.item.keyboardList : null
    // A copy of all saved servers for the drag-and-drop list, remade when the list changes.
    property var allServers: []

    function copyServers() {
        // Only the drag-and-drop display reads the copy.
        if (!dragAndDrop) {
            allServers = []
            return
        }
        const list = []
        for (let i = 0; i < controller.servers.count; ++i)
            list.push(controller.servers.get(i))
        allServers = list
    }

    Component.onCompleted: copyServers()
    onDragAndDropChanged: copyServers()
    Connections {
        target: serverList.controller.servers
        function onListChanged() { serverList.copyServers() }
    }

    Component {
        id: dragList
        DragAndDropList {
            objectName: "serverDragList"
            items: serverList.allServers
            keyRole: "serverKey"
            onReordered: (from, to) => serverList.controller.moveServer(from, to)
            delegate: Item {
                id: dragRow
                required property int index
                required property var modelData
                objectName: "dragRow"
                height: 45
                ServerRow {
                    anchors.fill: parent
                    server: dragRow.modelData
                    title: dragRow.modelData ? dragRow.modelData.displayName : ""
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
        GridList { controller: serverList.controller; upFocusItem: serverList.upFocusItem }
    }

    Component {
        id: list
        NormalList { controller: serverList.controller; upFocusItem: serverList.upFocusItem }
    }

    Loader {
        id: loader
        anchors.fill: parent
        active: serverList.controller.servers.count > 0
        sourceComponent: serverList.dragAndDrop ? dragList : serverList.controller.showType === 0 ? grid : list
    }
}
