pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtQuick.Templates as T
import kavul.framework

// Draws what Overlays holds: the current snackbar, then the dialogs and bottom sheets
// in the order they were opened. Placed once, filling the root view.
Item {
    id: layer
    objectName: "overlayLayer"
    z: 1000

    Repeater {
        model: Overlays.surfaces

        delegate: Item {
            id: surface
            // Counted up from 1, far inside a real's exact integers.
            required property real surfaceId
            required property string kind
            required property url source
            // A var: the initial properties of whatever the surface shows, a map of any keys.
            required property var properties
            readonly property bool sheet: kind === "bottomSheet"

            FocusReturn { popup: popup }

            Popup {
                id: popup
                objectName: surface.sheet ? "bottomSheet" : "dialog"
                parent: Overlay.overlay
                modal: true
                focus: true
                closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
                // Popups take their style from the window, not from the root item that
                // themes the pages: theme them here alike.
                Material.theme: Theme.current.dark ? Material.Dark : Material.Light
                Material.primary: Theme.current.primary
                Material.accent: Theme.current.primary
                Material.background: Theme.current.surface
                Material.foreground: Theme.current.onSurface
                // Popups take their font from the window, not from the root item.
                font: Theme.font
                Overlay.modal: ModalScrim {}
                padding: surface.sheet ? 0 : 24
                anchors.centerIn: surface.sheet ? undefined : parent
                x: 0
                // A sheet stands on the bottom edge, as tall as its content up to the window's
                // height, and follows the content as it grows; a drag moves it down.
                y: surface.sheet ? parent.height - height + sheetDrag.offset : 0
                width: surface.sheet ? parent.width : implicitWidth
                height: surface.sheet ? Math.min(implicitHeight, parent.height) : implicitHeight

                contentItem: Item {
                    implicitWidth: loader.implicitWidth
                    implicitHeight: loader.implicitHeight

                    // Keys inside the surface: Return or Enter presses the focused button
                    // (the style's buttons take only Space); the arrows walk the buttons.
                    Keys.onPressed: event => {
                        const focused = Window.activeFocusItem
                        if (event.isAutoRepeat || !(focused instanceof T.AbstractButton))
                            return
                        if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter) && !focused.checkable) {
                            event.accepted = true
                            focused.clicked()
                        } else if (event.key === Qt.Key_Down || event.key === Qt.Key_Right
                                   || event.key === Qt.Key_Up || event.key === Qt.Key_Left) {
                            event.accepted = true
                            const forward = event.key === Qt.Key_Down || event.key === Qt.Key_Right
                            focused.nextItemInFocusChain(forward).forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
                        }
                    }

                    // The grip a sheet is dragged down by, drawn in the top margin the sheets
                    // leave, so it adds nothing to their height.
                    Item {
                        id: grip
                        objectName: "sheetGrip"
                        visible: surface.sheet
                        z: 1
                        width: parent.width
                        height: 12
                        Rectangle {
                            anchors.horizontalCenter: parent.horizontalCenter
                            y: 4
                            width: 32
                            height: 4
                            radius: 2
                            color: Theme.current.onSurfaceVariant
                            opacity: 0.4
                        }
                    }

                    Loader {
                        id: loader
                        objectName: "surfaceContent"
                        anchors.fill: parent
                        focus: true
                        Component.onCompleted: setSource(surface.source, surface.properties)
                        onStatusChanged: {
                            if (status === Loader.Error)
                                console.warn("overlay content failed to load:", surface.source)
                        }
                    }

                    // Dragging a sheet down by a quarter of its height (or 120 pixels) closes
                    // it; a shorter drag lets it spring back.
                    DragHandler {
                        id: sheetDrag
                        objectName: "sheetDrag"
                        readonly property real offset: active ? Math.max(0, translation.y) : 0
                        enabled: surface.sheet
                        target: null
                        xAxis.enabled: false
                        onActiveChanged: {
                            if (!active && translation.y > Math.min(120, popup.height / 4))
                                popup.close()
                        }
                    }
                }

                Component.onCompleted: open()
                // Opened from the keyboard, the surface's first control takes the focus
                // unless its content gave it to one of its own.
                onOpened: if (keys.keyboardDriven) keys.focusFirst(popup.contentItem)
                // Dismissed by the user; a close from code removes the surface first.
                onClosed: Overlays.closeSurface(surface.surfaceId, null)
            }
        }
    }

    // The keyboard model of every page and surface.
    KeyNavigator {
        id: keys
        objectName: "keyNavigator"
        root: layer
    }

    FocusMark {
        parent: layer.Window.window ? Overlay.overlay : layer
        navigator: keys
    }

    // Above the dialogs too, so a snackbar shown over a dialog is not dimmed.
    Rectangle {
        id: snackbar
        objectName: "snackbar"
        readonly property bool atTop: Overlays.snackbarPosition === Overlays.Top
        readonly property bool darkTheme: Material.theme === Material.Dark
        readonly property Item area: layer.Window.window ? Overlay.overlay : layer
        parent: area
        visible: Overlays.snackbarVisible
        width: Math.min(area.width - 32, Math.max(320, content.implicitWidth + 32))
        height: content.implicitHeight + 24
        x: Math.round((area.width - width) / 2)
        // A top snackbar stands below the pages' app bars (56 high), clear of their titles.
        y: atTop ? 56 + 8 : area.height - height - 16
        z: 1000
        radius: 8
        color: darkTheme ? "#e0e0e0" : "#323232"

        ColumnLayout {
            id: content
            anchors.fill: parent
            anchors.margins: 12
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            spacing: 4

            Label {
                objectName: "snackbarTitle"
                Layout.fillWidth: true
                visible: text.length > 0
                text: Overlays.snackbarTitle
                font.bold: true
                color: snackbar.darkTheme ? "#212121" : "#ffffff"
                wrapMode: Text.Wrap
            }
            Label {
                objectName: "snackbarMessage"
                Layout.fillWidth: true
                visible: text.length > 0
                text: Overlays.snackbarMessage
                color: snackbar.darkTheme ? "#424242" : "#e0e0e0"
                wrapMode: Text.Wrap
            }
        }

        TapHandler {
            onTapped: Overlays.dismissSnackbar()
        }
    }
}
