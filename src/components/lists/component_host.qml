pragma ComponentBehavior: Bound

import QtQuick

// Holds one item made from `sourceComponent`, made anew whenever the component changes and
// none while it is null: the Loader of bound files. Qt 6.4's Loader cannot make a component
// of a bound file ("Cannot instantiate bound component outside its creation context");
// createObject makes it in the context it was declared in. As a Loader without a size of
// its own, the host takes the item's size; unlike a Loader it does not size the item, which
// sizes itself (anchors.fill: parent, or a width), and it is no focus scope (an item made
// with focus takes it in the host's scope).
Item {
    id: host

    property Component sourceComponent: null
    readonly property Item item: made.item

    implicitWidth: made.item ? made.item.width : 0
    implicitHeight: made.item ? made.item.height : 0

    QtObject {
        id: made
        property Item item: null
        // Made once the host is complete, so the first component is not made twice.
        property bool ready: false

        function rebuild() {
            // destroy() waits for the event loop: the old item is hidden at once, so it neither
            // shows under the new one nor keeps the focus until then.
            if (made.item) {
                made.item.visible = false
                made.item.destroy()
            }
            made.item = host.sourceComponent ? host.sourceComponent.createObject(host) : null
        }
    }

    onSourceComponentChanged: if (made.ready) made.rebuild()
    Component.onCompleted: {
        made.ready = true
        made.rebuild()
    }
}
