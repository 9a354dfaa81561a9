import QtQuick
import kavul.components

Item {
    id: root
    width: 1280
    height: 720

    // Set by the test: a list model with a "name" role, and the count the rows are told,
    // which follows the model's changes a step later, as a binding to a count does.
    property QtObject names: null
    property int namesCount: 0

    // Three rows of three cells over `names`, outside any view.
    Column {
        objectName: "rows"
        width: 300
        Repeater {
            model: 3
            DynamicGridRow {
                required property int index
                objectName: "row" + index
                width: 300
                rowIndex: index
                crossAxisCount: 3
                items: root.names
                itemCount: root.namesCount
                builder: Component {
                    Rectangle {
                        required property int index
                        required property string name
                        objectName: "cell"
                        height: 20 + name.length
                    }
                }
            }
        }
    }

    // Set by the test: library items named as the cards show them.
    property ItemListModel records: null

    DynamicHeightGridView {
        objectName: "recordGrid"
        x: 400
        width: 400
        height: 300
        items: root.records
        itemCount: root.records ? root.records.count : 0
        crossAxisCount: 4
        builder: Component {
            Rectangle {
                id: card
                required property string name
                objectName: "card"
                height: 60
                color: "lightgrey"
                Text {
                    anchors.centerIn: parent
                    text: card.name
                }
            }
        }
    }
}
