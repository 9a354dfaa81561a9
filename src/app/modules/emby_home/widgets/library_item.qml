pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import kavul.framework
import kavul.core
import kavul.components

// One library tile of the home page: its primary image and its name. A tap opens the
// library; the tile takes keyboard focus without a highlight.
Item {
    id: tile
    objectName: "libraryItem"

    // The model's "item" role.
    required property embyItem item

    readonly property real tileWidth: ScreenHelper.getPortionAuto(5, 4, 3) * 1.1
    readonly property string libraryId: tile.item.Id
    readonly property string libraryName: tile.item.Name
    readonly property string libraryType: {
        const type = tile.item.CollectionType
        if (type === "homevideos")
            return "Homevideo"
        if (type === "movies")
            return "Movie"
        return "Series"
    }

    function open() {
        Router.toNamed(Routes.embyLibrary,
                       { parentId: tile.libraryId, title: tile.libraryName, filter: "", type: tile.libraryType })
    }

    width: tileWidth
    implicitHeight: image.height + name.implicitHeight + 4
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: tile.libraryName
    Accessible.onPressAction: tile.open()
    Keys.onReturnPressed: function (event) {
        if (!event.isAutoRepeat)
            tile.open()
    }

    NetworkImgLayer {
        id: image
        objectName: "image"
        width: tile.tileWidth
        height: tile.tileWidth * 9 / 16
        url: tile.item.ImagesCustom.primary
    }

    Label {
        id: name
        objectName: "name"
        anchors.top: image.bottom
        anchors.topMargin: 4
        width: tile.tileWidth
        text: tile.libraryName
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        color: Theme.current.onSurface
    }

    MouseArea {
        objectName: "tapArea"
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            tile.forceActiveFocus()
            tile.open()
        }
    }
}
