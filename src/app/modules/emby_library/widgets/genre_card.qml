pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import kavul.framework
import kavul.core
import kavul.components

// A genre or collection: its primary image at the card's size and its name in one line.
Item {
    id: card
    objectName: "genreCard"

    property embyItem item
    // A list's delegate gives its model's roles of these names.
    property string name: item.Name
    // The image's address before the card's width is put in.
    property string portraitImage: item.ImagesCustom.primary
    // The image's height; the image is as wide as the card.
    property real imageHeight: width

    signal tapped()

    implicitWidth: 100
    implicitHeight: imageHeight + 6 + caption.implicitHeight

    NetworkImgLayer {
        id: image
        objectName: "cover"
        width: card.width
        height: card.imageHeight
        url: ImageUrl.format(card.portraitImage, Math.round(card.width))
    }

    Label {
        id: caption
        objectName: "name"
        anchors.top: image.bottom
        anchors.topMargin: 6
        width: card.width
        text: card.name
        maximumLineCount: 1
        elide: Text.ElideRight
        color: Theme.current.onSurface
    }

    MouseArea {
        objectName: "tapArea"
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: card.tapped()
    }

    Accessible.role: Accessible.Button
    Accessible.name: card.name
    Accessible.onPressAction: card.tapped()
    activeFocusOnTab: true
}
