import QtQuick
import QtQuick.Controls
import kavul.framework
import kavul.emby_media_detail

// "/emby-media-detail/:id": registers this item's controller under its id (or shares the
// one a lower page for the same item registered) and shows the page body for it.
Page {
    id: page
    objectName: "embyMediaDetailView"

    readonly property string itemId: route ? route.parameter("id") : ""
    readonly property var controller: registration.controller

    EmbyMediaDetailRegistration {
        id: registration
        tag: page.itemId
    }

    EmbyDetailDesktop {
        anchors.fill: parent
        controller: page.controller
    }
}
