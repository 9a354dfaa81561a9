pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Window
import QtQuick.Controls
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

    // Menus and dropdown lists open in the window's popup layer, outside this item, where
    // they take the window's style: the window follows the theme as well.
    Binding {
        target: root.Window.window
        property: "Material.theme"
        value: root.Material.theme
        when: root.Window.window !== null
    }
    Binding {
        target: root.Window.window
        property: "Material.accent"
        value: root.Material.accent
        when: root.Window.window !== null
    }
    Binding {
        target: root.Window.window
        property: "Material.primary"
        value: root.Material.primary
        when: root.Window.window !== null
    }

    // The background is the window's clear colour, not an item: a video drawn into the
    // window under the scene stays visible.
    Binding {
        target: root.Window.window
        property: "color"
        value: Theme.current.surface
        when: root.Window.window !== null
    }

    // Controls take their font from the nearest control above them: this one gives the
    // pages theirs.
    Control {
        anchors.fill: parent
        font: Theme.font
        contentItem: RouterView {
            objectName: "routerView"
        }
    }

    OverlayLayer {
        anchors.fill: parent
    }
}
