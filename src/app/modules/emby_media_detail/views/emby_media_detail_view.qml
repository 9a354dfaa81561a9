pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import kavul.framework
import kavul.emby_media_detail

// "/emby-media-detail/:id": the page body for the controller its binding registered under
// the item's id.
Page {
    id: page
    objectName: "embyMediaDetailView"

    required property EmbyMediaDetailController controller

    EmbyDetailDesktop {
        anchors.fill: parent
        mediaController: page.controller
    }
}
