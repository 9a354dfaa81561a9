pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework
import kavul.core
import kavul.components
import kavul.emby_mine

// Order and visibility of the home page's libraries: rows are dragged by their handle, the
// eye shows or hides a library. Both go straight to the home page's controller, which stores
// them in the current server.
Page {
    id: page
    objectName: "embyLibrarySettingView"

    required property EmbyMineController controller
    // The home page's, handed over by the binding; null when no home page is open.
    required property ServerLibraries home

    // The libraries in display order, as the home page holds them.
    function libraryRows() {
        return page.home ? page.home.libraries.records : []
    }

    function isShown(id) {
        return page.home !== null && page.home.showLibraryIds.indexOf(id) >= 0
    }

    function toggle(id) {
        const ids = page.home.showLibraryIds.slice()
        const at = ids.indexOf(id)
        if (at < 0)
            ids.push(id)
        else
            ids.splice(at, 1)
        page.home.setShowLibraryIds(ids)
    }

    background: Rectangle { color: Theme.current.surface }

    header: MineAppBar { title: qsTr("Library_setting") }

    DragAndDropList {
        id: list
        objectName: "libraryList"
        anchors.fill: parent
        keyRole: "Id"
        items: page.libraryRows()
        onDraggingChanged: page.controller.isDragging = dragging
        onReordered: function (from, to) {
            page.home.moveLibrary(from, to).then(function () { list.items = page.libraryRows() })
        }
        delegate: RowLayout {
            id: libraryRow
            required property int index
            required property embyItem modelData
            readonly property bool visibleLibrary: page.isShown(libraryRow.modelData.Id)
            ToolButton {
                objectName: "eye_" + libraryRow.modelData.Id
                Accessible.name: qsTr(libraryRow.visibleLibrary ? "Hide" : "Show") + " " + libraryRow.modelData.Name
                enabled: !page.controller.isDragging
                contentItem: Glyph {
                    objectName: "eyeIcon"
                    name: libraryRow.visibleLibrary ? "visibility" : "visibility_off"
                    size: 20
                    color: parent.enabled ? Theme.current.onSurface : Theme.current.onSurfaceVariant
                }
                onClicked: page.toggle(libraryRow.modelData.Id)
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                Label {
                    objectName: "name_" + libraryRow.modelData.Id
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    elide: Text.ElideRight
                    text: libraryRow.modelData.Name
                    color: Theme.current.onSurface
                }
                Label {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    objectName: "state_" + libraryRow.modelData.Id
                    text: libraryRow.visibleLibrary ? qsTr("Visible") : qsTr("Invisible")
                    font.pixelSize: 12
                    color: libraryRow.visibleLibrary ? Theme.current.primary
                                                        : (Theme.current.onSurfaceVariant || Theme.current.onSurface)
                }
            }
        }
    }
}
