pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework
import kavul.setting

// The frame of a settings page: an app bar with the centred, translated title and a back
// button, and a scrolling column for the page's content.
Page {
    id: page

    property string titleKey: ""
    required property SettingController controller
    // Large-screen mode as it was when the page was built.
    property bool large: controller.isLargeScreen
    default property alias content: column.data

    Component.onCompleted: large = large

    // The control of this page that takes the keyboard focus scrolls into view, so a keyboard
    // user (the large-screen mode) always sees where the focus is. The focus moving on
    // another page (one opened over this one) leaves this list where it is.
    function holds(item) {
        for (let p = item; p; p = p.parent) {
            if (p === column)
                return true
        }
        return false
    }
    Connections {
        target: page.Window.window
        enabled: page.visible
        function onActiveFocusItemChanged() {
            const item = page.Window.window ? page.Window.window.activeFocusItem : null
            if (!item || !page.holds(item))
                return
            const top = item.mapToItem(column, 0, 0).y
            const bottom = top + item.height
            if (top < scroll.contentY)
                scroll.contentY = Math.max(0, top - 8)
            else if (bottom > scroll.contentY + scroll.height)
                scroll.contentY = Math.min(scroll.contentHeight - scroll.height, bottom - scroll.height + 8)
        }
    }

    background: Rectangle { color: Theme.current.surface }

    // The bar is one of the page's items, not its header: a page under another one is
    // hidden, and a hidden header would give the list its height, scrolling it away from
    // where the user left it.
    ToolBar {
        id: appBar
        objectName: "appBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        z: 1
        background: Rectangle { color: Theme.current.surface }
        // The bar's own background has no height of its own; the row gives the bar its height.
        Item {
            anchors.fill: parent
            implicitHeight: Math.max(56, backButton.implicitHeight, title.implicitHeight)
            ToolButton {
                id: backButton
                objectName: "backButton"
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                text: "\u2190"
                Accessible.name: qsTr("Back")
                onClicked: Router.back()
            }
            Label {
                id: title
                objectName: "pageTitle"
                anchors.centerIn: parent
                text: qsTr(page.titleKey)
                font.pixelSize: 20
                color: Theme.current.onSurface
            }
        }
    }

    // A Flickable with the column's height as its content: the ScrollView's own measure of
    // its content fell short, and the last rows could not be scrolled into a 720-pixel window.
    Flickable {
        id: scroll
        objectName: "scroll"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: appBar.bottom
        anchors.bottom: parent.bottom
        contentWidth: width
        contentHeight: column.implicitHeight + 16
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            width: scroll.width
            spacing: 8
        }
    }
}
