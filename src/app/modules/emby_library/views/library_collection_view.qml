import QtQuick
import kavul.framework
import kavul.components
import kavul.emby_library

// The library's collections; a card opens the item list with the collection as genre filter.
LibraryTabGrid {
    id: view
    objectName: "libraryCollectionView"

    readonly property var controller: Services.find("EmbyLibraryController")

    total: controller ? controller.collectionTotal : 0
    apiState: controller ? controller.collectionState : APIState.Idle
    items: controller ? controller.collections : null
    cell: GenreCard {
        property int index
        item: view.items ? view.items.get(index) : undefined
        imageHeight: width
        tapAction: function () { view.controller.openItemList(item) }
    }
}
