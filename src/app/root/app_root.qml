pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Material
import kavul.framework

Item {
    id: root
    objectName: "appRoot"
    anchors.fill: parent

    Material.theme: Theme.current.dark ? Material.Dark : Material.Light
    Material.primary: Theme.current.primary
    Material.accent: Theme.current.primary
    Material.background: Theme.current.surface
    Material.foreground: Theme.current.onSurface

    Rectangle {
        anchors.fill: parent
        color: Theme.current.surface
    }

    RouterView {
        objectName: "routerView"
        anchors.fill: parent
    }

    OverlayLayer {
        anchors.fill: parent
    }
}
