pragma ComponentBehavior: Bound

import QtQuick
import kavul.core
import kavul.components
import kavul.emby_media_detail

// The media detail page body: the detail frame with the item's name as title, and for a
// series its next-up and season rows; after the cast, the links and the similar items.
EmbyDetailPage {
    id: desktop
    objectName: "embyDetailDesktop"

    required property EmbyMediaDetailController mediaController
    readonly property bool isSeries: desktop.item.Type === "Series"

    controller: mediaController
    title: desktop.item.Name
    failureMessage: qsTr("Get_media_detail_failed")
    onRefreshRequested: desktop.mediaController.refresh()
    detailLine: EmbyDetailContent { media: desktop.item }
    playRowShown: desktop.item.hasId && desktop.mediaController.hasSelectedMedia

    KeepAliveStore { id: keepAlive }

    ListCardHh {
        objectName: "nextUpRow"
        visible: desktop.isSeries && desktop.mediaController.nextUps.count > 0
        width: parent.width
        title: qsTr("Continue_play")
        items: desktop.mediaController.nextUps
    }

    EmbyDetailSeasons {
        objectName: "seasonRow"
        visible: desktop.isSeries && desktop.mediaController.seasons.count > 0
        width: parent.width
        title: qsTr("Season")
        seasons: desktop.mediaController.seasons
    }

    lowerRows: [
        EmbyDetailExternalLinks {
            width: desktop.width
            media: desktop.item
        },
        KeepAliveWrapper {
            objectName: "similarRow"
            visible: desktop.mediaController.similar.count > 0
            width: desktop.width
            store: keepAlive
            key: "similar"
            sourceComponent: ListCardH {
                width: desktop.width
                title: qsTr("Similar_recommend")
                parentId: ""
                items: desktop.mediaController.similar
            }
        }
    ]
}
