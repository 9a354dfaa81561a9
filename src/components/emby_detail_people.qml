pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import kavul.framework
import kavul.core
import kavul.components

// "Actor": a horizontal row of person cards with hover arrows.
Column {
    id: section
    objectName: "embyDetailPeople"

    // Person values (not empty) and the current Server.
    property var people: []
    property var server

    readonly property real cardWidth: ScreenHelper.getPortionAuto()
    readonly property real cardHeight: cardWidth / 0.65

    spacing: 6

    Label {
        x: 12
        objectName: "title"
        text: qsTr("Actor")
        font.pixelSize: 16
        font.bold: true
        color: Theme.current.onSurface
    }
    ScrollableWrapper {
        width: section.width
        height: sizer.implicitHeight
        flickable: list
        step: 2 * section.cardWidth
        duration: 300

        // An invisible copy of the first card gives the row its height.
        PeopleCard {
            id: sizer
            visible: false
            enabled: false
            person: section.people && section.people.length > 0 ? section.people[0] : EmptyRecords.person()
            server: section.server
            imageWidth: section.cardWidth
            imageHeight: section.cardHeight
        }
        ListView {
            id: list
            objectName: "peopleList"
            anchors.fill: parent
            leftMargin: 12
            orientation: ListView.Horizontal
            spacing: 12
            clip: true
            model: section.people
            delegate: PeopleCard {
                required property var modelData
                person: modelData
                server: section.server
                imageWidth: section.cardWidth
                imageHeight: section.cardHeight
            }
        }
    }
}
