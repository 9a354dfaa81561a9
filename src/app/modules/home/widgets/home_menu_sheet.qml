pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework
import kavul.route_names
import kavul.home

// The menu sheet of the large-screen server list: add, search across servers, settings.
Item {
    id: sheet

    required property HomeController controller

    objectName: "homeMenuSheet"
    implicitHeight: panel.height + 24

    Rectangle {
        id: panel
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: 12
        width: Math.min(400, sheet.width - 24)
        height: column.implicitHeight + 24
        radius: 16
        color: Theme.current.surfaceVariant

        ColumnLayout {
            id: column
            anchors.fill: parent
            anchors.margins: 12
            spacing: 4

            Button {
                objectName: "sheetAddServer"
                Layout.fillWidth: true
                flat: true
                focus: true
                text: qsTr("Add_server")
                onClicked: {
                    const controller = sheet.controller
                    Overlays.closeBottomSheet()
                    controller.jumpServer(-1)
                    Router.toNamed(Routes.saveServer)
                }
            }
            Button {
                objectName: "sheetSearch"
                Layout.fillWidth: true
                flat: true
                text: qsTr("Search")
                onClicked: {
                    Overlays.closeBottomSheet()
                    Router.toNamed(Routes.globalSearch)
                }
            }
            Button {
                objectName: "sheetSetting"
                Layout.fillWidth: true
                flat: true
                text: qsTr("Setting")
                onClicked: {
                    Overlays.closeBottomSheet()
                    Router.toNamed(Routes.setting)
                }
            }
        }
    }
}
