pragma ComponentBehavior: Bound

import QtQuick
import kavul.framework
import kavul.components

// One server image at a fixed size through the image disk cache: a placeholder with the
// app logo while it loads, a neutral box with an icon when there is no address or the
// image fails. Corners rounded by 10; the image covers the box, cropping what overflows.
Item {
    id: layer

    property string url: ""
    // "people" for a person's picture.
    property string type: ""

    readonly property bool hasUrl: url !== ""
    readonly property bool failed: !hasUrl || image.status === RoundedImage.Error
    readonly property bool loading: hasUrl && !failed && image.status !== RoundedImage.Ready
    readonly property color fill: {
        const c = Theme.current.surfaceVariant
        return Qt.rgba(c.r, c.g, c.b, 0.9)
    }

    implicitWidth: 100
    implicitHeight: 100

    Rectangle {
        objectName: "placeholder"
        anchors.fill: parent
        radius: 10
        color: layer.fill
        visible: layer.loading

        Image {
            objectName: "placeholderLogo"
            anchors.centerIn: parent
            width: layer.width / 2
            height: layer.width / 2
            sourceSize.width: width
            sourceSize.height: height
            fillMode: Image.PreserveAspectFit
            source: AppAssets.kavulLogo
            asynchronous: true
        }
    }

    Rectangle {
        objectName: "errorBox"
        anchors.fill: parent
        radius: 10
        color: layer.fill
        visible: layer.failed

        Glyph {
            objectName: "errorIcon"
            anchors.centerIn: parent
            size: 50
            name: layer.type === "people" ? "person_outline" : "movie"
            color: Theme.current.onSurfaceVariant
        }
    }

    RoundedImage {
        id: image
        objectName: "image"
        anchors.fill: parent
        radius: 10
        source: layer.url
        opacity: status === RoundedImage.Ready ? 1 : 0
        visible: opacity > 0
        Behavior on opacity {
            NumberAnimation { duration: 100 }
        }
    }
}
