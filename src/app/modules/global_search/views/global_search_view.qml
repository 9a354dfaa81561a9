pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework
import kavul.core
import kavul.components
import kavul.global_search

// Search across the saved servers: a back arrow, the search field and the server choice in
// the app bar; the result header (count, server being searched or the filter) over a grid
// of the results of the servers the filter keeps.
Page {
    id: page
    objectName: "globalSearchView"

    required property GlobalSearchController controller
    readonly property int apiState: controller.apiState

    background: Rectangle { color: Theme.current.surface }

    // Escape leaves the page, as the back arrow does.
    Keys.onEscapePressed: event => {
        event.accepted = true
        if (!event.isAutoRepeat)
            Router.back()
    }

    header: ToolBar {
        objectName: "appBar"
        background: Rectangle { color: Theme.current.surface }

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 4
            spacing: 8

            ToolButton {
                objectName: "backButton"
                Accessible.name: qsTr("Back")
                // Reached with Tab, not taken by a click.
                focusPolicy: Qt.TabFocus
                contentItem: Glyph {
                    name: "arrow_back"
                    color: Theme.current.onSurface
                }
                onClicked: Router.back()
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
            }

            TextField {
                id: field
                objectName: "searchField"
                Accessible.name: qsTr("Search_movie_or_tv")
                Layout.fillWidth: true
                placeholderText: qsTr("Search_movie_or_tv")
                inputMethodHints: Qt.ImhNoPredictiveText
                onTextChanged: {
                    if (page.controller)
                        page.controller.query = text
                }
                onAccepted: {
                    field.focus = false
                    page.forceActiveFocus()
                    if (page.controller)
                        page.controller.search()
                }
            }

            ToolButton {
                objectName: "exploreButton"
                Accessible.name: qsTr("Select_server")
                focusPolicy: Qt.TabFocus
                contentItem: Text {
                    text: "\ue87a"
                    font.family: Glyphs.family
                    font.pixelSize: 24
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    color: Theme.current.onSurface
                }
                onClicked: Overlays.openDialog(Qt.resolvedUrl("../widgets/server_choice_dialog.qml"), { controller: page.controller })
            }
        }
    }

    EmptyData {
        objectName: "failure"
        anchors.fill: parent
        visible: page.apiState === APIState.Failure
        message: qsTr("Global_search_failed")
        onRefreshRequested: page.controller.search()
    }

    Item {
        objectName: "content"
        anchors.fill: parent
        visible: page.apiState !== APIState.Failure

        ResultHeaderDelegate {
            id: resultHeader
            controller: page.controller
            anchors.left: parent.left
            anchors.right: parent.right
            z: 1
            loading: page.apiState === APIState.Loading
            count: page.controller.results.count
            serverName: page.controller.currentServerName
            shrink: grid.contentY - grid.originY
        }

        Column {
            objectName: "noResult"
            anchors.centerIn: parent
            spacing: 12
            visible: page.apiState === APIState.Success && grid.count === 0

            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "\uea76"
                font.family: Glyphs.family
                font.pixelSize: 80
                color: Theme.current.onSurfaceVariant
            }
            Label {
                objectName: "message"
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTr("No_search_result")
                color: Theme.current.onSurfaceVariant
            }
        }

        GridView {
            id: grid
            objectName: "resultGrid"
            anchors.fill: parent
            anchors.topMargin: resultHeader.maxHeight
            anchors.leftMargin: 12
            anchors.rightMargin: 0
            readonly property int columns: ScreenBreakpoints.smAndDown ? 3 : (ScreenBreakpoints.lgAndDown ? 6 : 8)
            readonly property real ratio: ScreenBreakpoints.smAndDown ? 0.58 : 0.6
            readonly property real gap: 12
            readonly property real cardWidth: Math.max(0, (width - gap * columns) / columns)
            cellWidth: cardWidth + gap
            cellHeight: cardWidth / ratio + gap
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: page.controller.all
            delegate: Item {
                id: cell
                required property embyItem item
                width: grid.cellWidth
                height: grid.cellHeight
                MediaCardS {
                    width: grid.cardWidth
                    imageHeight: width / 0.75
                    media: cell.item
                    onOpening: media => page.controller.openResult(media)
                }
            }
            ScrollBar.vertical: ScrollBar {}
        }
    }
}
