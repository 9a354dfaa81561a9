pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework
import kavul.core
import kavul.components
import kavul.emby_favorite

// The favourite persons: a title over a horizontal row of person cards with hover arrows.
Column {
    id: row
    objectName: "favoritePerson"

    required property PersonListModel persons
    // The image origin of the current server.
    property string imageOrigin

    readonly property real cardWidth: ScreenHelper.getPortionAuto()
    readonly property real cardHeight: cardWidth / 0.65

    spacing: 4

    Label {
        objectName: "title"
        leftPadding: 12
        text: qsTr("Starred_person")
        font.bold: true
        color: Theme.current.onSurface
    }

    ScrollableWrapper {
        objectName: "wrapper"
        width: row.width
        height: sizer.implicitHeight
        flickable: list
        step: 2 * row.cardWidth
        duration: 300

        // Gives the row the height of its first card; takes no input.
        PeopleCard {
            id: sizer
            visible: false
            enabled: false
            imageWidth: row.cardWidth
            imageHeight: row.cardHeight
            // Read again when the list changes.
            person: { row.persons.count; return row.persons.first() }
            imageOrigin: row.imageOrigin
        }

        ListView {
            id: list
            objectName: "personList"
            anchors.fill: parent
            orientation: ListView.Horizontal
            spacing: 12
            leftMargin: 12
            rightMargin: 12
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            model: row.persons
            delegate: PeopleCard {
                required person
                imageWidth: row.cardWidth
                imageHeight: row.cardHeight
                imageOrigin: row.imageOrigin
            }
        }
    }
}
