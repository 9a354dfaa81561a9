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

    property var item

    readonly property real tileWidth: ScreenHelper.getPortionAuto(5, 4, 3) * 1.1
    readonly property string libraryId: item && item.Id !== undefined ? item.Id : ""
    readonly property string libraryName: item && item.Name !== undefined ? item.Name : ""
    readonly property string libraryType: {
        const type = item ? item.CollectionType : undefined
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
    Keys.onReturnPressed: function (event) {
        if (!event.isAutoRepeat)
            tile.open()
    }

    NetworkImgLayer {
        id: image
        objectName: "image"
        width: tile.tileWidth
        height: tile.tileWidth * 9 / 16
        url: tile.item && tile.item.ImagesCustom ? tile.item.ImagesCustom.primary : ""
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
