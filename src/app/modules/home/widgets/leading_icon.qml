pragma ComponentBehavior: Bound

import QtQuick
import kavul.core
import kavul.components
import kavul.home

// A saved server's picture: the avatar or the logo by ServerSetting.iconType, shown as a
// circle once loaded; the default logo while it loads, when it fails, and when there is
// nothing to load. The item is the default logo itself, whose picture is let go while the
// server's own one shows: a screen of cards makes two items a card rather than three.
Image {
    id: leading

    property server server
    // HomeController.leadingIconType.
    property int iconType: 2

    readonly property string picture: LeadingIconSource.renderLeading(leading.server, leading.iconType)

    // Its users give it its size.
    objectName: "defaultLogo"
    sourceSize.width: width
    sourceSize.height: height
    fillMode: Image.PreserveAspectFit
    // Off the UI thread: the first picture file loaded in the process loads every
    // image-format plug-in of the toolkit, which the first screen must not wait for.
    asynchronous: true
    source: image.status === RoundedImage.Ready ? "" : AppAssets.embyLogo

    RoundedImage {
        id: image
        objectName: "leadingImage"
        anchors.fill: parent
        radius: width / 2
        source: leading.picture
        visible: status === RoundedImage.Ready
        onStatusChanged: {
            if (status === RoundedImage.Error)
                console.warn("server icon failed:", errorString)
        }
    }
}
