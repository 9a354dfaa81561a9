pragma ComponentBehavior: Bound

import QtQuick

// Keeps its content alive in a lazily built list. The content (`sourceComponent`) is made
// once and kept in `store` under `key`; when the list discards the delegate that holds
// this wrapper, the content moves into the store instead of being destroyed, and a later
// wrapper with the same key takes it back with its state. Without a store, or with
// keepAlive false, it is an ordinary holder of its content.
Item {
    id: wrapper

    property bool keepAlive: true
    property Component sourceComponent
    // A KeepAliveStore that outlives the list's delegates (the page, as a rule).
    property Item store: null
    property string key: ""

    property Item content: null

    implicitWidth: content ? content.implicitWidth : 0
    implicitHeight: content ? content.implicitHeight : 0

    function attach() {
        if (content || !sourceComponent)
            return
        const keeps = keepAlive && store && key !== ""
        let kept = keeps ? store.take(key) : null
        // Kept content belongs to the store, so the wrapper's end does not take it along.
        if (!kept)
            kept = sourceComponent.createObject(keeps ? store : wrapper)
        kept.parent = wrapper
        kept.width = Qt.binding(() => wrapper.width)
        content = kept
    }

    Component.onCompleted: attach()
    Component.onDestruction: {
        if (content && keepAlive && store && key !== "")
            store.keep(key, content)
    }
}
