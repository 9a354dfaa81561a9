pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework
import kavul.core
import kavul.components

// The season page's header: the season's backdrop (its primary image when it has none)
// fading into the page colour, its logo at the bottom left (the title in large type when the
// logo cannot be shown). The page pins its bar (back button and title) over it; the header
// collapses under that bar as the list scrolls.
Item {
    id: header
    objectName: "embySeasonAppbar"

    property embyItem media
    property string title: ""
    property real topInset: 0

    readonly property imagesCustom images: media.ImagesCustom
    readonly property string backgroundUrl: images.backdrop !== "" ? images.backdrop : images.primary
    readonly property string logoUrl: images.logo
    readonly property real imageHeight: width * 0.65
    readonly property real expandedHeight: Math.max(56, imageHeight - topInset)

    implicitHeight: expandedHeight

    Item {
        objectName: "background"
        width: header.width
        height: header.imageHeight
        clip: true

        NetworkImgLayer {
            objectName: "backgroundImage"
            anchors.fill: parent
            url: header.backgroundUrl
        }

        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0.5; color: "transparent" }
                GradientStop { position: 0.95; color: Theme.current.surface }
            }
        }

        Image {
            id: logo
            objectName: "logo"
            anchors.left: parent.left
            anchors.leftMargin: 20
            anchors.bottom: parent.bottom
            height: Math.max(parent.height * 0.2, Math.min(parent.height * 0.33, implicitHeight))
            fillMode: Image.PreserveAspectFit
            source: header.logoUrl
            visible: status === Image.Ready
        }

        Label {
            objectName: "logoTitle"
            anchors.left: parent.left
            anchors.leftMargin: 20
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            visible: logo.status !== Image.Ready && logo.status !== Image.Loading
            text: header.title
            font.pixelSize: 35
            font.bold: true
            wrapMode: Text.WordWrap
            color: Theme.current.onSurface
        }
    }
}
