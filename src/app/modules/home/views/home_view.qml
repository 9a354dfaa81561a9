pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import kavul.framework
import kavul.core
import kavul.components
import kavul.home

// "/home": the saved servers. Small-screen layout: app bar (add, title, search across
// servers, settings), filter bar, the display. Large-screen layout for the keyboard: a
// header with the settings button and the title, a key handler on the whole screen, and
// the add, search and settings actions in a menu sheet.
Page {
    id: page
    objectName: "homeView"

    required property HomeController controller
    readonly property ServerSettingObject setting: page.controller.serverSetting
    readonly property string titleText: qsTr("Server") + "(" + page.controller.filterServers.count + ")"
    readonly property Item serverList: layout.item ? layout.item.serverList : null
    readonly property Item settingsButton: layout.item ? layout.item.settingsButton : null

    function addServer() {
        page.controller.jumpServer(-1)
        Router.toNamed(Routes.saveServer)
    }

    // The menu sheet of the large-screen layout.
    function bottomsheet() {
        Overlays.openBottomSheet(Qt.resolvedUrl("../widgets/home_menu_sheet.qml"), { controller: page.controller })
    }

    function focusTarget(target) {
        if (target === HomeController.SettingsButton && settingsButton)
            settingsButton.forceActiveFocus()
        else if (target === HomeController.ServerGrid && serverList && serverList.keyboardGrid)
            serverList.keyboardGrid.forceActiveFocus()
        else if (target === HomeController.ServerList && serverList && serverList.keyboardList)
            serverList.keyboardList.forceActiveFocus()
    }

    Connections {
        target: page.controller
        function onFocusRequested(target) { page.focusTarget(target) }
    }

    // After the first frame.
    Component.onCompleted: Qt.callLater(() => page.controller.onReady())

    ComponentHost {
        id: layout
        anchors.fill: parent
        sourceComponent: page.controller.isLargeScreen ? renderLargeScreen : renderSmallScreen
    }

    Component {
        id: renderSmallScreen
        ColumnLayout {
            readonly property Item serverList: body
            readonly property Item settingsButton: null
            anchors.fill: parent
            spacing: 0

            ToolBar {
                objectName: "appBar"
                Layout.fillWidth: true
                Material.background: "transparent"
                Material.elevation: 0
                Material.foreground: Theme.current.onSurface

                ToolButton {
                    objectName: "addButton"
                    Accessible.name: qsTr("Add_server")
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    focusPolicy: Qt.TabFocus
                    contentItem: Glyph { name: "add" }
                    onClicked: page.addServer()
                }
                Label {
                    objectName: "title"
                    anchors.centerIn: parent
                    font.pixelSize: 20
                    text: page.titleText
                }
                Row {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    ToolButton {
                        objectName: "globalSearchButton"
                        Accessible.name: qsTr("Search")
                        focusPolicy: Qt.TabFocus
                        contentItem: Glyph { name: "search" }
                        onClicked: Router.toNamed(Routes.globalSearch)
                    }
                    ToolButton {
                        objectName: "settingButton"
                        Accessible.name: qsTr("Settings")
                        focusPolicy: Qt.TabFocus
                        contentItem: Glyph { name: "settings" }
                        onClicked: Router.toNamed(Routes.setting)
                    }
                }
            }

            // The filter bar (renderFilter), shown only while drag-and-drop sorting is off.
            RowLayout {
                objectName: "filterBar"
                visible: !page.setting.dragAndDropSort
                Layout.fillWidth: true
                Layout.leftMargin: 12
                Layout.rightMargin: 12
                spacing: 8

                TextField {
                    id: search
                    objectName: "searchField"
                    Accessible.name: qsTr("Search")
                    Layout.fillWidth: true
                    placeholderText: qsTr("Search")
                    leftPadding: 36
                    selectByMouse: true
                    text: page.controller.searchText
                    onTextEdited: page.controller.searchText = text
                    onAccepted: {
                        search.focus = false
                        page.controller.doSearch(text)
                    }
                    Glyph {
                        anchors.left: parent.left
                        anchors.leftMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        name: "search"
                        size: 20
                        color: Theme.current.onSurfaceVariant
                    }
                }
                ToggleShowTypeButton {
                    showType: page.controller.showType
                    onToggle: showType => page.controller.toggleShowType(showType)
                }
            }

            ServerList {
                id: body
                controller: page.controller
                objectName: "serverListBody"
                Layout.fillWidth: true
                Layout.fillHeight: true
            }
        }
    }

    Component {
        id: renderLargeScreen
        FocusScope {
            id: large
            objectName: "largeScreen"
            readonly property Item serverList: body
            readonly property Item settingsButton: settings
            anchors.fill: parent
            focus: true

            // Presses only; repeats and releases travel on untouched.
            Keys.onPressed: event => {
                if (event.isAutoRepeat)
                    return
                if (event.key === Qt.Key_Escape || event.key === Qt.Key_Select) {
                    event.accepted = true
                    page.bottomsheet()
                } else if (event.key === Qt.Key_Down) {
                    const target = page.controller.showType !== 0 ? body.keyboardList : body.keyboardGrid
                    // The drag-and-drop display has no keyboard form: the focus stays.
                    if (!target)
                        return
                    event.accepted = true
                    settings.focus = false
                    target.forceActiveFocus()
                    if (page.controller.showType !== 0)
                        page.controller.changeListFocusIndex(0)
                    else
                        page.controller.changeGridFocusIndex(0)
                }
            }

            ColumnLayout {
                anchors.fill: parent
                spacing: 0

                Item {
                    objectName: "header"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 56
                    ToolButton {
                        id: settings
                        objectName: "settingsButton"
                        Accessible.name: qsTr("Settings")
                        anchors.left: parent.left
                        anchors.leftMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        contentItem: Glyph { name: "settings" }
                        onClicked: page.bottomsheet()
                        Keys.onReturnPressed: event => {
                            if (!event.isAutoRepeat)
                                page.bottomsheet()
                        }
                        Keys.onEnterPressed: event => {
                            if (!event.isAutoRepeat)
                                page.bottomsheet()
                        }
                    }
                    Label {
                        objectName: "title"
                        anchors.centerIn: parent
                        font.pixelSize: 20
                        text: page.titleText
                    }
                }

                ServerList {
                    id: body
                    controller: page.controller
                    objectName: "serverListBody"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    upFocusItem: settings
                }
            }
        }
    }
}
