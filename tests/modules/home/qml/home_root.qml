import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import kavul.framework

// A root view as the application's: the theme's background, one page, the overlay layer.
Item {
    id: root
    width: 1280
    height: 720
    property url page
    // The page's controller, handed to it as its route's binding would.
    property QtObject controller
    Material.theme: Theme.dark ? Material.Dark : Material.Light
    Material.accent: Theme.current.primary

    Rectangle {
        anchors.fill: parent
        color: Theme.current.surface
    }
    Loader {
        objectName: "pageLoader"
        anchors.fill: parent
        focus: true
        Component.onCompleted: setSource(root.page, { controller: root.controller })
    }
    OverlayLayer {
        anchors.fill: parent
    }
}
