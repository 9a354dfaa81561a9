pragma ComponentBehavior: Bound

import QtQuick
import kavul.framework
import kavul.components
import kavul.emby_library

// The library's genres; a card opens the item list filtered by that genre.
LibraryTabGrid {
    id: view
    objectName: "libraryGenreView"

    required property EmbyLibraryController controller

    total: controller.genreTotal
    apiState: controller.genreState
    items: controller.genres
    cell: GenreCard {
        property int index
        item: view.items ? view.items.get(index) : undefined
        imageHeight: width * 1.35
        onTapped: view.controller.openItemList(item)
    }
}
