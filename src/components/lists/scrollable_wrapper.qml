pragma ComponentBehavior: Bound

import QtQuick
import kavul.components

// Hover arrows over a horizontal list: each press scrolls it by `step` pixels, in
// `duration` ms, never past either end. Put the list inside and set `flickable` to it.
// The flags change only when the list scrolls.
Item {
    id: wrapper

    property Flickable flickable
    property real step: 200
    property int duration: 300

    property bool canScrollLeft: false
    property bool canScrollRight: true
    property bool hovering: false

    default property alias content: holder.data

    // A group of cards to a screen reader; its hover handler takes no presses of its own.
    Accessible.role: Accessible.Grouping

    implicitHeight: holder.childrenRect.height

    // Offsets from the start of the content, margins included.
    function minX() { return flickable ? flickable.originX - flickable.leftMargin : 0 }
    function maxOffset() {
        if (!flickable)
            return 0
        return Math.max(0, flickable.contentWidth + flickable.leftMargin + flickable.rightMargin - flickable.width)
    }
    function offset() { return flickable ? flickable.contentX - minX() : 0 }

    function updateFlags() {
        const at = offset()
        canScrollLeft = at > 0.5
        canScrollRight = at < maxOffset() - 0.5
    }

    function scrollTo(target) {
        if (!flickable)
            return
        animation.stop()
        animation.from = flickable.contentX
        animation.to = minX() + Math.max(0, Math.min(maxOffset(), target))
        animation.start()
    }

    function scrollLeft() { scrollTo(offset() - step) }
    function scrollRight() { scrollTo(offset() + step) }

    Item {
        id: holder
        anchors.fill: parent
    }

    NumberAnimation {
        id: animation
        target: wrapper.flickable
        property: "contentX"
        duration: wrapper.duration
        easing.type: Easing.InOutQuad
    }

    Connections {
        target: wrapper.flickable
        function onContentXChanged() { wrapper.updateFlags() }
    }

    HoverHandler {
        id: hover
        onHoveredChanged: wrapper.hovering = hovered && wrapper.maxOffset() > 0
    }

    HoverArrow {
        objectName: "leftArrow"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        visible: wrapper.hovering && wrapper.canScrollLeft
        onPressed: wrapper.scrollLeft()
    }

    HoverArrow {
        objectName: "rightArrow"
        forward: true
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        visible: wrapper.hovering && wrapper.canScrollRight
        onPressed: wrapper.scrollRight()
    }
}
