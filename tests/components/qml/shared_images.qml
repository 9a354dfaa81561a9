import QtQuick
import kavul.components

// One address shown by three elements of different sizes: two on screen, one in a group
// that is hidden until `groupShown`.
Item {
    id: root
    width: 1280
    height: 720
    property string url: ""
    property bool groupShown: false

    NetworkImgLayer {
        objectName: "first"
        width: 200
        height: 300
        url: root.url
    }

    NetworkImgLayer {
        objectName: "second"
        x: 300
        width: 100
        height: 150
        url: root.url
    }

    Item {
        objectName: "group"
        x: 500
        width: 120
        height: 180
        visible: root.groupShown

        NetworkImgLayer {
            objectName: "third"
            anchors.fill: parent
            url: root.url
        }
    }
}
