pragma ComponentBehavior: Bound

import QtQuick
import kavul.framework
import kavul.components
import kavul.emby_library

// The library's collections; a card opens the item list with the collection as genre filter.
LibraryTabGrid {
    id: view
    objectName: "libraryCollectionView"

    required property EmbyLibraryController controller

    total: controller.collectionTotal
    apiState: controller.collectionState
    items: controller.collections
    cell: GenreCard {
        id: card
        required item
        required name
        required portraitImage
        imageHeight: width
        onTapped: view.controller.openItemList(card.item)
    }
}
