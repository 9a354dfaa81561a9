import QtQuick
import QtQuick.Controls
import kavul.components

// The room below a paged grid's cells while more pages may come, with a later page's
// progress or error across the whole width. Its height does not follow the loading flag, so
// asking for a page never changes the layout that asked. A component of a file of its own,
// reading the grid it sits in through the attached view: Qt 6.4's GridView cannot make a
// footer component of a bound file, and the grid's file is bound.
Component {
    Item {
        id: footer
        readonly property PagedListModel paging: GridView.view ? GridView.view.model : null
        readonly property int status: paging ? paging.status : PagedListModel.LoadingFirstPage

        // The grid less its spacing, its left margin, on either side.
        width: GridView.view ? GridView.view.width - 2 * GridView.view.leftMargin : 0
        height: status === PagedListModel.Ongoing || status === PagedListModel.SubsequentPageError ? 96 : 0

        BusyIndicator {
            objectName: "newPageProgress"
            anchors.centerIn: parent
            visible: footer.status === PagedListModel.Ongoing && footer.paging.loading
            running: visible
        }
        CustomNewPageError {
            anchors.centerIn: parent
            visible: footer.status === PagedListModel.SubsequentPageError
            pagingController: footer.paging
        }
    }
}
