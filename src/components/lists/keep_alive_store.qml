pragma ComponentBehavior: Bound

import QtQuick

// Holds the contents of KeepAliveWrappers whose delegates a list has discarded; hidden,
// and destroyed with its contents when its owner goes.
Item {
    id: store
    visible: false
    // A var: the kept items by their key, a map, which no typed property holds.
    property var kept: ({})

    function keep(key, item) {
        item.parent = store
        kept[key] = item
    }

    function take(key) {
        const item = kept[key]
        delete kept[key]
        return item ? item : null
    }

    function has(key) {
        return kept[key] !== undefined
    }
}
