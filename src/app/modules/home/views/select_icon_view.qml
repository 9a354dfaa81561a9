pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import kavul.framework
import kavul.core
import kavul.components
import kavul.home

// "/select-icon": picks a server logo from the two bundled icon sets. The search runs on
// Enter; a tap on a tab refilters by the last search, a swipe to the other page does not;
// a tap on an icon puts its address into the form's Logo field and goes back.
Page {
    id: page
    objectName: "selectIconView"

    required property HomeController controller
    readonly property ServerSettingObject setting: page.controller.serverSetting
    readonly property real iconSize: page.setting.iconSize
    readonly property int columns: ScreenBreakpoints.smAndDown ? 4 : 8

    // A run that started without saved servers has not read the icon sets yet.
    Component.onCompleted: page.controller.openIconPicker()

    function pick(url) {
        page.controller.selectServerIcon(url)
        Router.back()
    }

    header: ToolBar {
        Material.background: "transparent"
        Material.elevation: 0
        Material.foreground: Theme.current.onSurface
        implicitHeight: column.implicitHeight

        ColumnLayout {
            id: column
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                ToolButton {
                    objectName: "backButton"
                    Accessible.name: qsTr("Back")
                    focusPolicy: Qt.TabFocus
                    contentItem: Glyph { name: "arrow_back" }
                    onClicked: Router.back()
                }
                TextField {
                    id: search
                    objectName: "iconSearchField"
                    Accessible.name: qsTr("Search_icon")
                    Layout.fillWidth: true
                    Layout.rightMargin: 12
                    placeholderText: qsTr("Search_icon")
                    selectByMouse: true
                    onAccepted: page.controller.searchIcons(text)
                }
            }
            TabBar {
                id: tabs
                objectName: "iconTabs"
                Layout.alignment: Qt.AlignHCenter
                currentIndex: page.controller.tabIndex
                Repeater {
                    model: page.controller.tabs
                    TabButton {
                        required property int index
                        required property string modelData
                        objectName: "iconTab" + index
                        width: implicitWidth + 24
                        text: modelData
                        onClicked: {
                            // A tap during the snap of a swipe wins over the snap.
                            pages.contentItem.cancelFlick()
                            page.controller.onTabChanged(index)
                        }
                    }
                }
            }
        }
    }

    // One page per tab, both on the shown icons. A swipe selects the other tab and leaves
    // the shown icons alone; a tap on a tab moves the pages here through tabIndex.
    SwipeView {
        id: pages
        objectName: "iconPages"
        anchors.fill: parent
        anchors.margins: 12
        clip: true
        currentIndex: page.controller.tabIndex
        onCurrentIndexChanged: page.controller.selectTab(currentIndex)

        Repeater {
            model: 2
            DynamicHeightGridView {
                id: iconGrid
                objectName: "iconGrid" + iconGrid.index
                required property int index
                itemCount: page.controller.shownIcons.count
                crossAxisCount: page.columns
                crossAxisSpacing: 12
                mainAxisSpacing: 12
                crossAxisAlignment: Qt.AlignTop
                builder: Item {
                    id: cell
                    required property int index
                    // Read again when the shown icons change.
                    readonly property serverIcon icon: { page.controller.shownIcons.revision; return page.controller.shownIcons.at(cell.index) }
                    objectName: "iconCell" + cell.index
                    implicitHeight: cellColumn.implicitHeight
                    Accessible.role: Accessible.Button
                    Accessible.name: cell.icon.name
                    Accessible.onPressAction: page.pick(cell.icon.url)

                    Column {
                        id: cellColumn
                        width: parent.width
                        spacing: 4
                        Item {
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: page.iconSize
                            height: page.iconSize
                            Image {
                                anchors.fill: parent
                                sourceSize.width: width
                                sourceSize.height: height
                                source: AppAssets.embyLogo
                                visible: picture.status !== RoundedImage.Ready
                            }
                            RoundedImage {
                                id: picture
                                objectName: "iconImage"
                                anchors.fill: parent
                                radius: width / 2
                                source: cell.icon.url
                                visible: status === RoundedImage.Ready
                                onStatusChanged: {
                                    if (status === RoundedImage.Error)
                                        console.log("v " + errorString)
                                }
                            }
                        }
                        Label {
                            objectName: "iconName"
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: cell.icon.name
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: page.pick(cell.icon.url)
                    }
                }
            }
        }
    }
}
