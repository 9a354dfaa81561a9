pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import kavul.framework
import kavul.core
import kavul.components
import kavul.home
import "server_actions.js" as Actions

// The servers of the shown list as cards (icon and name). Small screens: a grid of rows as
// tall as their tallest card; the cards take the keyboard focus (the first one when it is
// first shown, and the focused one again when its row is rebuilt) and open on Enter, Space or
// Select as on a tap. Large-screen mode: the
// keyboard-driven grid.
Item {
    id: gridList

    required property HomeController controller
    readonly property ServerSettingObject setting: gridList.controller.serverSetting
    readonly property real iconSize: gridList.setting.iconSize
    readonly property int columns: ScreenBreakpoints.smAndDown ? 4 : 8
    property Item upFocusItem: null
    // The keyboard-driven grid in large-screen mode, else null.
    readonly property Item keyboardGrid: host.item && host.item.objectName === "serverKeyboardGrid" ? host.item : null
    // Bumped when the list changed, so cards read their server again.
    property int revision: 0
    // Set once the first small-screen card has taken the keyboard focus.
    property bool cardFocusTaken: false
    // The index of the small-screen card that last had the keyboard focus. A card made again
    // at that index (its row rebuilt for another number of columns, or scrolled back into
    // view) takes the focus back, unless something else that takes it holds it by then: the
    // card that had it went with its row, and the focus with it.
    property int focusedIndex: -1

    function focusIsFree(): bool {
        const window = gridList.Window.window
        const focused = window ? window.activeFocusItem : null
        return focused === null || !focused.activeFocusOnTab
    }

    Connections {
        target: gridList.controller.filterServers
        function onListChanged() { gridList.revision++ }
    }

    function open(index) {
        Actions.openAt(gridList.controller, index)
    }

    component Card: Item {
        id: card
        property int cardIndex: -1
        // Small screens: the card takes the keyboard focus itself (the keyboard grid of the
        // large screen keeps the focus on the grid and highlights the cell instead).
        property bool focusable: false
        property server server
        readonly property string displayName: gridList.controller.filterServers.displayName(card.server)
        objectName: "serverCard" + cardIndex
        implicitHeight: icon.height + 6 + name.implicitHeight + 16
        activeFocusOnTab: focusable
        Accessible.role: Accessible.Button
        Accessible.name: card.displayName
        Accessible.onPressAction: gridList.open(card.cardIndex)

        function takeFocus() {
            if (!gridList.cardFocusTaken) {
                gridList.cardFocusTaken = true
                card.forceActiveFocus()
            } else if (card.cardIndex === gridList.focusedIndex && !card.activeFocus && gridList.focusIsFree()) {
                card.forceActiveFocus()
            }
        }
        onActiveFocusChanged: if (card.focusable && card.activeFocus) gridList.focusedIndex = card.cardIndex
        // The grid's rows are placed in the view after they are completed.
        Component.onCompleted: {
            if (card.focusable && (card.cardIndex === 0 || card.cardIndex === gridList.focusedIndex))
                Qt.callLater(card.takeFocus)
        }
        Keys.onPressed: event => {
            if (!card.focusable || event.isAutoRepeat)
                return
            switch (event.key) {
            case Qt.Key_Return:
            case Qt.Key_Enter:
            case Qt.Key_Space:
            case Qt.Key_Select:
                event.accepted = true
                gridList.open(card.cardIndex)
                break
            }
        }

        Rectangle {
            objectName: "cardFocusRing"
            anchors.fill: parent
            radius: 8
            color: "transparent"
            border.width: 2
            border.color: Theme.current.primary
            visible: card.activeFocus
        }

        LeadingIcon {
            id: icon
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: parent.top
            anchors.topMargin: 8
            width: gridList.iconSize
            height: gridList.iconSize
            server: card.server
            iconType: gridList.controller.leadingIconType
        }
        // A Text in the style's colour and size rather than a Label: a Label is a control,
        // whose style each of a screen's cards would pay for.
        Text {
            id: name
            objectName: "cardName"
            anchors.top: icon.bottom
            anchors.topMargin: 6
            anchors.horizontalCenter: parent.horizontalCenter
            width: parent.width - 8
            horizontalAlignment: Text.AlignHCenter
            text: card.displayName
            elide: Text.ElideRight
            maximumLineCount: 1
            color: Theme.current.onSurface
            font.pixelSize: 14
        }
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.LeftButton
            onClicked: gridList.open(card.cardIndex)
            onPressAndHold: Actions.showBottomSheet(Overlays, gridList.controller, card.cardIndex)
        }
    }

    Component {
        id: smallGrid
        DynamicHeightGridView {
            objectName: "serverGrid"
            anchors.fill: parent
            itemCount: gridList.controller.filterServers.count
            crossAxisCount: gridList.columns
            crossAxisSpacing: 12
            mainAxisSpacing: 12
            crossAxisAlignment: Qt.AlignTop
            builder: Card {
                id: smallCard
                required property int index
                cardIndex: smallCard.index
                // Read again when the list changed.
                server: { gridList.revision; return gridList.controller.filterServers.serverAt(smallCard.index) }
                focusable: true
            }
        }
    }

    Component {
        id: keyboardGrid
        KeyboardGridView {
            id: keyboardGridView
            objectName: "serverKeyboardGrid"
            anchors.fill: parent
            crossAxisCount: gridList.columns
            model: gridList.controller.filterServers
            focusIndex: gridList.controller.gridFocusIndex
            upFocusItem: gridList.upFocusItem
            delegate: Item {
                id: cell
                required property int index
                required property server server
                width: keyboardGridView.cellExtent
                height: keyboardGridView.cellExtent
                Card {
                    anchors.fill: parent
                    anchors.margins: keyboardGridView.spacing / 2
                    cardIndex: cell.index
                    server: cell.server
                }
            }
            onTapped: index => gridList.open(index)
            onMenuRequested: index => Actions.showBottomSheet(Overlays, gridList.controller, index)
            onFocusIndexRequested: index => gridList.controller.changeGridFocusIndex(index)
            // The first card takes the keyboard focus when it is first shown.
            Component.onCompleted: if (keyboardGridView.count > 0) keyboardGridView.forceActiveFocus()
        }
    }

    ComponentHost {
        id: host
        anchors.fill: parent
        anchors.margins: 12
        sourceComponent: gridList.controller.isLargeScreen ? keyboardGrid : smallGrid
    }
}
