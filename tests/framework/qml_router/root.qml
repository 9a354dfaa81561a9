import QtQuick
import kavul.framework

Item {
    width: 400
    height: 300

    RouterView {
        objectName: "routerView"
        anchors.fill: parent
    }
}
