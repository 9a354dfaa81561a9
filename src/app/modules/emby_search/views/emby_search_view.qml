pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework
import kavul.core
import kavul.components
import kavul.emby_search

// Search within the current server: the server logo and the search field in the app bar,
// the side navigation, and the content: suggestion chips while the field is empty, else the
// state of the last search (spinner, failure, no match, or the result grid).
Page {
    id: page
    objectName: "embySearchView"

    required property EmbySearchController controller
    readonly property string query: controller.query
    readonly property int searchState: controller.searchState

    function openItem(item) {
        if (!item || !item.hasId)
            return
        Router.toNamed(Routes.embyMediaDetail(item.Id), {}, { media: item }, false)
    }

    background: Rectangle { color: Theme.current.surface }

    header: ServerAppBar {
        server: page.controller.server

        TextField {
            id: field
            objectName: "searchField"
            Layout.fillWidth: true
            placeholderText: qsTr("Search_movie_or_tv")
            Accessible.name: qsTr("Search_movie_or_tv")
            background: Item {}
            // The style keeps room under the text for an underline this field does not have:
            // even padding keeps the text level with the logo.
            topPadding: 12
            bottomPadding: 12
            inputMethodHints: Qt.ImhNoPredictiveText
            rightPadding: clearButton.width + 4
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

            ToolButton {
                id: clearButton
                objectName: "clearButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                focusPolicy: Qt.TabFocus
                Accessible.name: qsTr("Delete")
                contentItem: Glyph {
                    name: "close"
                    size: 22
                    color: Theme.current.onSurfaceVariant
                }
                onClicked: {
                    page.controller.clearQuery()
                    field.clear()
                }
            }
        }
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        SidebarNav {
            objectName: "sidebarNav"
            Layout.fillHeight: true
            selectedIndex: 1
            server: page.controller.server
        }

        Item {
            id: content
            objectName: "content"
            Layout.fillWidth: true
            Layout.fillHeight: true

            Flickable {
                objectName: "suggestionArea"
                anchors.fill: parent
                anchors.margins: 12
                visible: page.query === ""
                contentWidth: width
                contentHeight: chips.implicitHeight
                boundsBehavior: Flickable.StopAtBounds
                clip: true

                CenteredFlow {
                    id: chips
                    objectName: "suggestions"
                    width: parent.width
                    spacing: 5

                    Repeater {
                        model: page.controller.suggestions
                        delegate: SearchText {
                            id: chip
                            required property embyItem item
                            required property string name
                            onImplicitWidthChanged: chips.schedule()
                            text: chip.name
                            onTapped: page.openItem(chip.item)
                        }
                    }
                }
            }

            Item {
                objectName: "resultArea"
                anchors.fill: parent
                visible: page.query !== ""

                BusyIndicator {
                    objectName: "loadingIndicator"
                    anchors.centerIn: parent
                    running: visible
                    visible: page.searchState === EmbySearchState.Loading
                }

                EmbySearchFailed {
                    anchors.centerIn: parent
                    visible: page.searchState === EmbySearchState.Failed
                }

                EmbySearchEmpty {
                    anchors.centerIn: parent
                    visible: page.searchState === EmbySearchState.Empty
                }

                DynamicHeightGridView {
                    id: grid
                    objectName: "resultGrid"
                    anchors.fill: parent
                    anchors.margins: 12
                    visible: page.searchState === EmbySearchState.Result
                             || page.searchState === EmbySearchState.Idle
                    items: page.controller.results
                    itemCount: page.controller.results.count
                    crossAxisCount: ScreenBreakpoints.smAndDown ? 3 : 8
                    crossAxisSpacing: 12
                    mainAxisSpacing: 12
                    crossAxisAlignment: Qt.AlignTop
                    builder: Component {
                        MediaCardV {
                            required property embyItem item
                            required portraitImage
                            required yearText
                            required rating
                            required playedFraction
                            required unplayedCount
                            imageHeight: width / 0.68
                            media: item
                        }
                    }
                }
            }
        }
    }
}
