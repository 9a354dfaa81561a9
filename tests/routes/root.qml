import QtQuick
import kavul.framework

Item {
    width: 640
    height: 480

    RouterView {
        objectName: "routerView"
        anchors.fill: parent
    }
}
