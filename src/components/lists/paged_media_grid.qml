pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import kavul.framework
import kavul.core
import kavul.components

// A paged grid of portrait cards on a PagedListModel: the first page is asked for when
// the grid is shown, each later one when the view comes within one row of the end. The
// first page's loading, error and empty states cover the grid; a later page's progress and
// error sit below the cells, across the whole width. The model keeps every row loaded;
// only the cards on screen (and their images) exist.
GridView {
    id: grid
    objectName: "pagedMediaGrid"

    property PagedListModel paging: null
    property int columns: 3
    // Cell width to height.
    property real aspectRatio: 0.6
    readonly property real spacing: 12
    readonly property real cardWidth: Math.max(1, (width - spacing) / Math.max(1, columns) - spacing)
    readonly property int status: paging ? paging.status : PagedListModel.LoadingFirstPage

    function requestIfNearEnd() {
        if (!paging || paging.loading || status !== PagedListModel.Ongoing)
            return
        // From the rows themselves: contentHeight lags behind a page just appended.
        const end = Math.ceil(paging.count / Math.max(1, columns)) * cellHeight
        // Once the user scrolls, a screen ahead, so the next page is in before its rows
        // come into view; a page just opened asks only when its rows end within the window.
        const ahead = contentY > 0 ? Math.max(cellHeight, height) : cellHeight
        if (contentY + height >= end - ahead)
            paging.requestNextPage()
    }

    clip: true
    leftMargin: spacing
    topMargin: spacing
    bottomMargin: spacing
    cellWidth: cardWidth + spacing
    cellHeight: cardWidth / aspectRatio + spacing
    boundsBehavior: Flickable.StopAtBounds
    model: paging
    // The view asks the model for more once its last row is built; without a cache band that
    // is when the row comes on screen, so opening a page does not fetch the next one too.
    cacheBuffer: 0
    // Cells that scroll out go (Qt 6.4's GridView destroys them rather than reuse them), so a
    // long library keeps about a screen of cards alive from its first page to its end.
    reuseItems: true
    ScrollBar.vertical: ScrollBar {}

    onContentYChanged: {
        requestIfNearEnd()
        if (paging)
            paging.viewMoved()
    }
    onStatusChanged: Qt.callLater(requestIfNearEnd)
    onPagingChanged: if (paging) paging.requestNextPage()
    Component.onCompleted: if (paging) paging.requestNextPage()

    delegate: Item {
        id: cell
        required property embyItem item
        required property string portraitImage
        required property string yearText
        required property string rating
        required property real playedFraction
        required property int unplayedCount
        width: grid.cellWidth
        height: grid.cellHeight
        MediaCardV {
            width: grid.cardWidth
            media: cell.item
            portraitImage: cell.portraitImage
            yearText: cell.yearText
            rating: cell.rating
            playedFraction: cell.playedFraction
            unplayedCount: cell.unplayedCount
            imageHeight: width / 0.75
        }
    }

    // Room below the cells while more pages may come, for a later page's progress or error.
    footer: PagedGridFooter {}

    BusyIndicator {
        objectName: "firstPageProgress"
        parent: grid
        anchors.centerIn: parent
        visible: grid.status === PagedListModel.LoadingFirstPage
        running: visible
    }

    CustomFirstPageError {
        parent: grid
        anchors.fill: parent
        visible: grid.status === PagedListModel.FirstPageError
        pagingController: grid.paging
    }

    CustomNoItemsFoundIndicator {
        parent: grid
        anchors.fill: parent
        visible: grid.status === PagedListModel.NoItemsFound
    }
}
