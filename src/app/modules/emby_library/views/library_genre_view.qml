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
        id: card
        required item
        required name
        required portraitImage
        imageHeight: width * 1.35
        onTapped: view.controller.openItemList(card.item)
    }
}
