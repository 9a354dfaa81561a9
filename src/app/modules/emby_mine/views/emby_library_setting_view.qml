pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework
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

    // The libraries in display order, as {key, name}.
    function libraryRows() {
        const out = []
        if (!page.home)
            return out
        const model = page.home.libraries
        for (let i = 0; i < model.count; ++i) {
            const index = model.index(i, 0)
            out.push({ key: String(model.data(index, Qt.UserRole + 1)), name: model.data(index, Qt.UserRole + 2) || "" })
        }
        return out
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
        keyRole: "key"
        items: page.libraryRows()
        onDraggingChanged: page.controller.isDragging = dragging
        onReordered: function (from, to) {
            page.home.moveLibrary(from, to).then(function () { list.items = page.libraryRows() })
        }
        delegate: RowLayout {
            id: libraryRow
            required property int index
            // A {key, name} entry of libraryRows(): a var, as the list's entries are plain
            // objects of any shape.
            required property var modelData
            readonly property bool visibleLibrary: page.isShown(libraryRow.modelData.key)
            ToolButton {
                objectName: "eye_" + libraryRow.modelData.key
                Accessible.name: qsTr(libraryRow.visibleLibrary ? "Hide" : "Show") + " " + libraryRow.modelData.name
                enabled: !page.controller.isDragging
                contentItem: Glyph {
                    objectName: "eyeIcon"
                    name: libraryRow.visibleLibrary ? "visibility" : "visibility_off"
                    size: 20
                    color: parent.enabled ? Theme.current.onSurface : Theme.current.onSurfaceVariant
                }
                onClicked: page.toggle(libraryRow.modelData.key)
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                Label {
                    objectName: "name_" + libraryRow.modelData.key
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    elide: Text.ElideRight
                    text: libraryRow.modelData.name
                    color: Theme.current.onSurface
                }
                Label {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    objectName: "state_" + libraryRow.modelData.key
                    text: libraryRow.visibleLibrary ? qsTr("Visible") : qsTr("Invisible")
                    font.pixelSize: 12
                    color: libraryRow.visibleLibrary ? Theme.current.primary
                                                        : (Theme.current.onSurfaceVariant || Theme.current.onSurface)
                }
            }
        }
    }
}
