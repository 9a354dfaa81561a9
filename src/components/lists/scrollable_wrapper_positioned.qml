pragma ComponentBehavior: Bound

import QtQuick
import kavul.components

// Hover arrows over an index-positioned horizontal list: each press moves the index by one
// (kept within 0 … lastIndex), reports it (moved) and scrolls that item to
// the leading edge in `duration` ms. The index is taken from initialIndex when the list
// first has items (a row built before its list is filled takes it then), and again whenever
// the row's current item changes without an arrow (a tapped card), so the next press moves
// on from the item shown.
Item {
    id: wrapper

    property ListView listView
    property int initialIndex: 0
    property int lastIndex: 0
    property int duration: 300
    // An arrow moved the index; not emitted for initialIndex.
    signal moved(int index)

    property int index: 0
    property bool canScrollLeft: true
    property bool canScrollRight: true
    property bool hovering: false

    default property alias content: holder.data

    implicitHeight: holder.childrenRect.height

    property bool indexTaken: false
    function takeInitialIndex() {
        if (indexTaken || lastIndex < 0)
            return
        indexTaken = true
        index = initialIndex
    }
    Component.onCompleted: takeInitialIndex()
    onLastIndexChanged: takeInitialIndex()
    onInitialIndexChanged: {
        if (indexTaken)
            index = initialIndex
    }

    function moveTo(newIndex) {
        index = newIndex
        if (newIndex <= 0) {
            canScrollLeft = false
            canScrollRight = true
        } else if (newIndex < lastIndex) {
            canScrollLeft = true
            canScrollRight = true
        } else {
            canScrollLeft = true
            canScrollRight = false
        }
        moved(newIndex)
        scrollToIndex(newIndex)
    }

    function scrollToIndex(i) {
        if (!listView)
            return
        animation.stop()
        const from = listView.contentX
        listView.positionViewAtIndex(i, ListView.Beginning)
        const to = listView.contentX
        listView.contentX = from
        animation.from = from
        animation.to = to
        animation.start()
    }

    function moveLeft() { moveTo(Math.max(0, index - 1)) }
    function moveRight() { moveTo(Math.min(lastIndex, index + 1)) }

    Item {
        id: holder
        anchors.fill: parent
    }

    NumberAnimation {
        id: animation
        target: wrapper.listView
        property: "contentX"
        duration: wrapper.duration
        easing.type: Easing.Linear
    }

    HoverHandler {
        onHoveredChanged: wrapper.hovering = hovered
    }

    HoverArrow {
        objectName: "leftArrow"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        visible: wrapper.hovering && wrapper.canScrollLeft
        onPressed: wrapper.moveLeft()
    }

    HoverArrow {
        objectName: "rightArrow"
        forward: true
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        visible: wrapper.hovering && wrapper.canScrollRight
        onPressed: wrapper.moveRight()
    }
}
