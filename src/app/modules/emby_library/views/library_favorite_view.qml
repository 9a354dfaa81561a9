pragma ComponentBehavior: Bound

import QtQuick
import kavul.framework
import kavul.components
import kavul.emby_library

// The user's favourites of the library's type.
LibraryTabGrid {
    id: view
    objectName: "libraryFavoriteView"

    required property EmbyLibraryController controller

    total: controller.favoriteTotal
    apiState: controller.favoriteState
    items: controller.favorites
    cell: MediaCardV {
        property int index
        media: view.items ? view.items.get(index) : EmptyRecords.item()
        imageHeight: width / 0.68
    }
}
