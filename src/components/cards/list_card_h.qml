pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework
import kavul.core
import kavul.components

// A titled row of portrait cards with a "more" button, which opens the row's library unless
// the page opens its own list (opensLibrary false, moreClicked). `items` is never empty
// (a record's list: `ItemListModel { records: ... }`).
Column {
    id: row
    objectName: "listCardH"

    property string title: ""
    // The library the row belongs to; "" when none.
    property string parentId: ""
    property ItemListModel items
    property bool opensLibrary: true

    signal moreClicked()

    readonly property real cardWidth: ScreenHelper.getPortionAuto()
    readonly property real imageHeight: cardWidth / 0.65
    readonly property int itemCount: items ? items.count : 0
    readonly property embyItem firstItem: itemCount === 0 ? EmptyRecords.item() : items.get(0)

    function more() {
        moreClicked()
        if (!opensLibrary)
            return
        Router.toNamed(Routes.embyLibrary, { parentId: row.parentId, title: row.title, filter: "", type: firstItem.Type })
    }

    spacing: 4

    RowLayout {
        width: row.width

        Label {
            objectName: "title"
            Layout.fillWidth: true
            Layout.leftMargin: 12
            text: row.title
            font.bold: true
            elide: Text.ElideRight
            color: Theme.current.onSurface
        }

        ToolButton {
            objectName: "moreButton"
            Layout.rightMargin: 4
            Accessible.name: qsTr("More") + " " + row.title
            contentItem: Text {
                font.family: Glyphs.family
                font.pixelSize: 18
                text: MediaIcons.arrowForwardIos
                color: Theme.current.onSurfaceVariant
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            onClicked: row.more()
        }
    }

    ScrollableWrapper {
        id: wrapper
        objectName: "wrapper"
        width: row.width
        height: sizer.implicitHeight
        flickable: list
        step: 2 * row.cardWidth
        duration: 300

        // Sets the row's height; takes no input.
        MediaCardV {
            id: sizer
            visible: false
            enabled: false
            width: row.cardWidth
            imageHeight: row.imageHeight
            media: row.firstItem
        }

        ListView {
            id: list
            objectName: "list"
            anchors.fill: parent
            orientation: ListView.Horizontal
            spacing: 12
            leftMargin: 12
            rightMargin: 12
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            model: row.items
            delegate: MediaCardV {
                required property embyItem item
                required portraitImage
                required yearText
                required rating
                required playedFraction
                required unplayedCount
                width: row.cardWidth
                imageHeight: row.imageHeight
                media: item
            }
        }
    }
}
