import QtQuick
import QtQuick.Controls.Material
import kavul.framework

// The application's root as the settings pages see it: the router's view and the overlays.
Item {
    width: 1280
    height: 720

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
