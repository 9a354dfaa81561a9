import QtQuick
import QtQuick.Controls
import kavul.framework
import kavul.core
import kavul.components

// A paged grid of portrait cards on a PagedListModel: the first page is asked for when
// the grid is shown, each later one when the view comes within one row of the end. The
// first page's loading, error and empty states cover the grid; a later page's progress and
// error sit below the cells, across the whole width. The grid tells the model which rows it
// shows, so a long list keeps in memory only the pages near them; a row whose page is away
// shows a placeholder until the page is back.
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

    function reportShownRows() {
        if (!paging || count === 0)
            return
        const top = Math.max(0, contentY - originY)
        const firstRow = Math.floor(top / cellHeight)
        const lastRow = Math.floor((top + height) / cellHeight)
        const perRow = Math.max(1, columns)
        paging.showRows(firstRow * perRow, (lastRow + 1) * perRow - 1)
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
        reportShownRows()
        requestIfNearEnd()
    }
    onHeightChanged: reportShownRows()
    onCountChanged: reportShownRows()
    onStatusChanged: Qt.callLater(requestIfNearEnd)
    onPagingChanged: if (paging) paging.requestNextPage()
    Component.onCompleted: if (paging) paging.requestNextPage()

    delegate: Item {
        id: cell
        required property var item
        required property int index
        required property bool loaded
        width: grid.cellWidth
        height: grid.cellHeight
        MediaCardV {
            visible: cell.loaded
            width: grid.cardWidth
            // Nothing while the row's page is away: no image address, no request.
            media: cell.loaded ? cell.item : null
            imageHeight: width / 0.75
        }
        Rectangle {
            objectName: "rowPlaceholder"
            visible: !cell.loaded
            width: grid.cardWidth
            height: grid.cardWidth / 0.75
            radius: 10
            color: Theme.current.surfaceVariant
        }
    }

    // Room below the cells while more pages may come; its height does not follow the
    // loading flag, so asking for a page never changes the layout that asked.
    footer: Item {
        width: grid.width - 2 * grid.spacing
        height: grid.status === PagedListModel.Ongoing || grid.status === PagedListModel.SubsequentPageError ? 96 : 0
        BusyIndicator {
            objectName: "newPageProgress"
            anchors.centerIn: parent
            visible: grid.status === PagedListModel.Ongoing && grid.paging.loading
            running: visible
        }
        CustomNewPageError {
            anchors.centerIn: parent
            visible: grid.status === PagedListModel.SubsequentPageError
            pagingController: grid.paging
        }
    }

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
