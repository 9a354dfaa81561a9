import QtQuick
import QtQuick.Controls
import kavul.core
import kavul.components

Item {
    id: root
    width: 1280
    height: 720

    property var numberReports: []
    property var selectReports: []
    property var reorders: []
    property int gridItems: 10
    // Set by the test: the rows of the two selectors.
    property SelectOptionModel oneOption: null
    property SelectOptionModel selectOptions: null
    property var dragItems: [
        { key: "k0", name: "zero" }, { key: "k1", name: "one" },
        { key: "k2", name: "two" }, { key: "k3", name: "three" }
    ]
    property bool keepAlive: true
    // Set by the test: the server the side navigation hands on.
    property server server

    SidebarNav {
        objectName: "sidebar"
        height: 300
        selectedIndex: 1
        server: root.server
    }

    NumberInput {
        objectName: "numberA"
        x: 100
        value: 5; min: 5; max: 30; step: 1; maxWidth: 150
        onChanged: value => root.numberReports.push(value)
    }
    NumberInput {
        objectName: "numberB"
        x: 100; y: 40
        value: 9.5; min: 0; max: 10; step: 1; maxWidth: 150
        onChanged: value => root.numberReports.push(value)
    }
    NumberInput {
        objectName: "numberC"
        x: 100; y: 80
        value: 0.3; min: 0; max: 1; step: 0.1; maxWidth: 150
        onChanged: value => root.numberReports.push(value)
    }

    MediaSelect {
        objectName: "selectOne"
        x: 100; y: 140; width: 300
        label: "Video"
        options: root.oneOption
    }
    MediaSelect {
        objectName: "selectThree"
        x: 100; y: 200; width: 300
        options: root.selectOptions
        selectedIndex: 0
        onChanged: index => root.selectReports.push(index)
    }

    DynamicHeightGridView {
        objectName: "dynamicGrid"
        x: 450; width: 400; height: 300
        itemCount: root.gridItems
        crossAxisCount: 4
        builder: Rectangle {
            required property int index
            objectName: "cell" + index
            // Heights differ within a row: the row takes the tallest.
            height: 20 + (index % 4) * 10
            color: "lightgrey"
        }
    }

    // Cells that are the delegates of a model's rows.
    property ItemListModel gridRecords: null
    DynamicHeightGridView {
        objectName: "recordGrid"
        x: 450; y: 540; width: 400; height: 200
        items: root.gridRecords
        itemCount: root.gridRecords ? root.gridRecords.count : 0
        crossAxisCount: 3
        crossAxisAlignment: Qt.AlignBottom
        builder: Rectangle {
            required property string name
            objectName: "record-" + name
            height: name === "b" ? 40 : 30
        }
    }

    DynamicHeightGridView {
        objectName: "bigGrid"
        x: 450; y: 320; width: 400; height: 200
        itemCount: 4000
        crossAxisCount: 4
        builder: Rectangle {
            required property int index
            objectName: "big" + index
            height: 40
        }
    }

    Flickable {
        id: outer
        objectName: "outer"
        x: 900; width: 300; height: 300
        contentHeight: column.height
        clip: true
        Column {
            id: column
            width: outer.width
            Rectangle { width: parent.width; height: 150; color: "steelblue" }
            SliverDynamicHeightGridView {
                objectName: "sliver"
                width: parent.width
                flickable: outer
                itemCount: 400
                crossAxisCount: 4
                cacheExtent: 0
                builder: Rectangle {
                    required property int index
                    objectName: "sliverCell" + index
                    height: 50
                }
            }
        }
    }

    KeepAliveStore { id: keepStore; objectName: "store" }
    ListView {
        id: keepList
        objectName: "keepList"
        x: 900; y: 320; width: 300; height: 200
        model: 60
        currentIndex: -1
        delegate: Item {
            required property int index
            width: keepList.width
            height: 100
            KeepAliveWrapper {
                width: parent.width
                visible: index === 0
                keepAlive: root.keepAlive
                store: index === 0 ? keepStore : null
                key: "first"
                sourceComponent: Rectangle {
                    objectName: "kept"
                    property int clicks: 0
                    height: 100
                }
            }
        }
    }

    DragAndDropList {
        objectName: "dragList"
        x: 100; y: 300; width: 300; height: 400
        items: root.dragItems
        delegate: Rectangle {
            id: dragRow
            required property int index
            required property var modelData
            height: 50
            color: "lavender"
            Text { objectName: "dragText"; text: dragRow.index + " " + dragRow.modelData.name }
        }
        onReordered: (from, to) => root.reorders.push(from + ">" + to)
    }
}
