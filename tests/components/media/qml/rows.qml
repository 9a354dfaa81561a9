import QtQuick
import kavul.framework
import kavul.components

// Rows and wrappers: a long and a short ScrollableWrapper, positioned rows, a portrait row.
Item {
    id: root
    width: 1280
    height: 720

    property var items: []
    property var single: []
    property var reported: []
    property int moreCalls: 0

    ItemListModel { id: itemList; records: root.items }
    ItemListModel { id: singleList; records: root.single }

    ScrollableWrapper {
        id: longWrapper
        objectName: "longWrapper"
        y: 0
        width: 600
        height: 60
        flickable: longList
        step: 300
        ListView {
            id: longList
            objectName: "longList"
            anchors.fill: parent
            orientation: ListView.Horizontal
            model: 20
            delegate: Rectangle { width: 100; height: 60; color: index % 2 ? "grey" : "silver" }
        }
    }

    ScrollableWrapper {
        objectName: "shortWrapper"
        y: 70
        width: 600
        height: 60
        flickable: shortList
        step: 300
        ListView {
            id: shortList
            anchors.fill: parent
            orientation: ListView.Horizontal
            model: 3
            delegate: Rectangle { width: 100; height: 60; color: "silver" }
        }
    }

    ListCardHhPositioned {
        objectName: "positioned"
        y: 140
        width: 1280
        title: "All episodes"
        currentIndex: 3
        items: itemList
        onMoved: i => root.reported = root.reported.concat([i])
    }

    ListCardHhPositioned {
        objectName: "singlePositioned"
        y: 400
        width: 1280
        currentIndex: 0
        items: singleList
        onMoved: i => root.reported = root.reported.concat([i])
    }

    ListCardH {
        objectName: "portraitRow"
        y: 650
        width: 600
        title: "Films"
        parentId: "lib-films"
        items: itemList
    }

    ListCardH {
        objectName: "portraitRowWithMore"
        x: 650
        y: 650
        width: 600
        title: "Favourites"
        items: itemList
        opensLibrary: false
        onMoreClicked: root.moreCalls += 1
    }
}
