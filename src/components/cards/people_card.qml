pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import kavul.framework
import kavul.route_names
import kavul.core
import kavul.components

// A person's picture with the name and role under it; a tap opens the person's page.
Item {
    id: card
    objectName: "peopleCard"

    // A Person and the image origin (scheme://host[:port]) of the server it came from.
    property person person
    property string imageOrigin
    property real imageWidth: 100
    property real imageHeight: 150

    width: imageWidth
    implicitHeight: imageHeight + 3 + name.implicitHeight + 3 + role.implicitHeight

    NetworkImgLayer {
        id: image
        width: card.imageWidth
        height: card.imageHeight
        type: "people"
        url: DetailInfo.personImage(card.person, card.imageOrigin)
        HoverVeil {
            anchors.fill: parent
            shown: hover.hovered
        }
    }
    HoverHandler { id: hover }
    Label {
        id: name
        objectName: "name"
        y: image.height + 3
        width: card.imageWidth
        text: card.person.Name
        font.pixelSize: 12
        elide: Text.ElideRight
        maximumLineCount: 1
    }
    Label {
        id: role
        objectName: "role"
        y: name.y + name.height + 3
        width: card.imageWidth
        text: card.person.Role
        font.pixelSize: 11
        color: "grey"
        elide: Text.ElideRight
        maximumLineCount: 1
    }
    Accessible.role: Accessible.Button
    Accessible.name: card.person.Role !== "" ? card.person.Name + ", " + card.person.Role : card.person.Name

    activeFocusOnTab: card.enabled
    Accessible.onPressAction: if (card.enabled) card.open()

    function open() {
        Router.toNamed(Routes.embyPeopleDetail, { id: card.person.Id }, { person: card.person })
    }

    MouseArea {
        anchors.fill: parent
        enabled: card.enabled
        onClicked: card.open()
    }
}
