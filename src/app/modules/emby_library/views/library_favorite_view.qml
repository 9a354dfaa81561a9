pragma ComponentBehavior: Bound

import QtQuick
import kavul.core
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
        required property embyItem item
        required portraitImage
        required yearText
        required rating
        required playedFraction
        required unplayedCount
        media: item
        imageHeight: width / 0.68
    }
}
