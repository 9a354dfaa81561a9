pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import kavul.framework
import kavul.components
import kavul.emby_mine

// The server's mirrors: the main site and each mirror with its latency, a menu per row, the
// add/edit form dialog and the delete confirmation.
Page {
    id: page
    objectName: "embyMirrorView"

    required property EmbyMineController controller
    property int pendingDelete: -1

    function latencyColor(latency, fallback) {
        return controller.latencyColor(latency, fallback)
    }

    function openForm(index) {
        controller.jumpMirror(index)
        urlError.text = ""
        formDialog.title = qsTr(index < 0 ? "Add_mirror" : "Update_mirror")
        formDialog.open()
    }

    background: Rectangle { color: Theme.current.surface }

    header: MineAppBar {
        title: qsTr("Mirror_setting")

        ToolButton {
            objectName: "speedButton"
            Accessible.name: qsTr("Measure_latency")
            contentItem: Glyph { objectName: "speedIcon"; name: "speed" }
            onClicked: page.controller.measureLatency()
        }
        ToolButton {
            objectName: "addButton"
            Accessible.name: qsTr("Add_mirror")
            contentItem: Glyph { name: "add" }
            onClicked: page.openForm(-1)
        }
    }

    component MirrorRow: ItemDelegate {
        id: row
        property string title
        property bool isDefault
        property string latency
        default property alias entries: menu.contentData
        width: ListView.view ? ListView.view.width : parent.width
        Accessible.name: row.title
        contentItem: RowLayout {
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                RowLayout {
                    Label { text: row.title; color: Theme.current.onSurface }
                    Label { objectName: "defaultLabel"; text: qsTr("Default"); color: row.isDefault ? "#9E9E9E" : "transparent" }
                }
                Label {
                    objectName: "latencyLabel"
                    text: row.latency === "" ? qsTr("None") : row.latency
                    color: row.latency === "" ? Theme.current.primary : page.latencyColor(row.latency, Theme.current.primary)
                }
            }
            ToolButton {
                id: menuButton
                objectName: "menuButton"
                Accessible.name: qsTr("More")
                Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
                contentItem: Glyph { name: "more_vert" }
                // Opens under the button, its right edge at the row's end.
                onClicked: menu.popup(menuButton, menuButton.width - menu.width, menuButton.height)
                Menu { id: menu; objectName: "rowMenu" }
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        MirrorRow {
            objectName: "mainSiteRow"
            Layout.fillWidth: true
            title: qsTr("Main_site")
            isDefault: page.controller.mainIsDefault
            latency: page.controller.mainLatency
            MenuItem { text: qsTr("Set_default"); onTriggered: page.controller.makeMainDefault() }
        }

        ListView {
            objectName: "mirrorList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: page.controller.mirrors
            delegate: MirrorRow {
                id: mirrorRow
                required property int index
                required property string remark
                required isDefault
                required latency
                objectName: "mirror_" + index
                title: mirrorRow.remark
                MenuItem { text: qsTr("Edit"); onTriggered: page.openForm(mirrorRow.index) }
                MenuItem { text: qsTr("Set_default"); onTriggered: page.controller.makeMirrorDefault(mirrorRow.index) }
                MenuItem {
                    text: qsTr("Delete")
                    onTriggered: {
                        page.pendingDelete = mirrorRow.index
                        deleteDialog.open()
                    }
                }
            }
        }
    }

    Dialog {
        id: deleteDialog
        objectName: "deleteDialog"
        font: Theme.font
        anchors.centerIn: parent
        modal: true
        Overlay.modal: ModalScrim {}
        Material.theme: Theme.current.dark ? Material.Dark : Material.Light
        Material.primary: Theme.current.primary
        Material.accent: Theme.current.primary
        title: qsTr("Delete_this_item")
        footer: DialogButtonBox {
            Button {
                text: qsTr("Yes")
                onClicked: page.controller.removeMirror(page.pendingDelete).then(function () { deleteDialog.close() })
            }
            Button { text: qsTr("No"); onClicked: deleteDialog.close() }
        }
    }

    Dialog {
        id: formDialog
        objectName: "mirrorFormDialog"
        font: Theme.font
        anchors.centerIn: parent
        modal: true
        Overlay.modal: ModalScrim {}
        Material.theme: Theme.current.dark ? Material.Dark : Material.Light
        Material.primary: Theme.current.primary
        Material.accent: Theme.current.primary
        width: Math.min(page.width - 40, 420)
        header: Label { text: formDialog.title; horizontalAlignment: Text.AlignHCenter; padding: 12; font.pixelSize: 16 }
        contentItem: ColumnLayout {
            TextField {
                objectName: "remarkField"
                Layout.fillWidth: true
                placeholderText: qsTr("Remark")
                text: page.controller.remark
                Accessible.name: qsTr("Remark")
                onTextChanged: if (page.controller) page.controller.remark = text
            }
            TextField {
                objectName: "urlField"
                Layout.fillWidth: true
                placeholderText: qsTr("Url")
                text: page.controller.url
                Accessible.name: qsTr("Url")
                onTextChanged: if (page.controller) page.controller.url = text
            }
            Label {
                id: urlError
                objectName: "urlError"
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                color: Theme.current.error
                visible: text !== ""
            }
            SubmitButton {
                objectName: "submitButton"
                Layout.topMargin: 10
                Layout.fillWidth: true
                Layout.preferredHeight: 50
                text: qsTr("Submit")
                onClicked: page.controller.submitMirror().then(function (result) {
                    urlError.text = result.error
                    if (result.ok)
                        formDialog.close()
                })
            }
        }
    }
}
