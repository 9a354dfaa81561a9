import QtQuick
import kavul.framework
import kavul.components
import kavul.emby_library

// The user's favourites of the library's type.
LibraryTabGrid {
    id: view
    objectName: "libraryFavoriteView"

    readonly property var controller: Services.find("EmbyLibraryController")

    total: controller ? controller.favoriteTotal : 0
    apiState: controller ? controller.favoriteState : APIState.Idle
    items: controller ? controller.favorites : null
    cell: MediaCardV {
        property int index
        media: view.items ? view.items.get(index) : undefined
        imageHeight: width / 0.68
    }
}
