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

    // The item whose persons (not empty) the row shows, and the image origin of the server
    // they came from.
    property embyItem media
    property string imageOrigin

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
            person: section.media.People.length > 0 ? section.media.People[0] : EmptyRecords.person()
            imageOrigin: section.imageOrigin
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
            model: section.media.People
            delegate: PeopleCard {
                required property person modelData
                person: modelData
                imageOrigin: section.imageOrigin
                imageWidth: section.cardWidth
                imageHeight: section.cardHeight
            }
        }
    }
}
