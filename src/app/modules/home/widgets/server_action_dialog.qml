pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework
import kavul.route_names
import kavul.components
import kavul.home

// The Edit/Delete dialog of the server at `index` of the shown list.
ColumnLayout {
    id: dialog

    property int index: -1
    property string title: ""
    property string serverKey: ""

    required property HomeController controller

    objectName: "serverActionDialog"
    spacing: 16

    Label {
        objectName: "dialogTitle"
        Layout.alignment: Qt.AlignHCenter
        text: dialog.title
        font.pixelSize: 18
    }

    RowLayout {
        spacing: 12
        Button {
            objectName: "dialogEdit"
            focus: true
            text: qsTr("Edit")
            contentItem: Row {
                spacing: 6
                Glyph { name: "edit"; size: 20; anchors.verticalCenter: parent.verticalCenter }
                Label { text: qsTr("Edit"); anchors.verticalCenter: parent.verticalCenter }
            }
            onClicked: {
                const controller = dialog.controller
                controller.jumpServer(dialog.index)
                Overlays.closeDialog()
                Router.toNamed(Routes.saveServer)
            }
        }
        Button {
            objectName: "dialogDelete"
            text: qsTr("Delete")
            contentItem: Row {
                spacing: 6
                Glyph { name: "delete"; size: 20; anchors.verticalCenter: parent.verticalCenter }
                Label { text: qsTr("Delete"); anchors.verticalCenter: parent.verticalCenter }
            }
            onClicked: {
                const controller = dialog.controller
                const key = dialog.serverKey
                Overlays.closeDialog()
                controller.removeServer(key)
            }
        }
    }
}
