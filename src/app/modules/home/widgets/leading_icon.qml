pragma ComponentBehavior: Bound

import QtQuick
import kavul.core
import kavul.components
import kavul.home

// A saved server's picture: the avatar or the logo by ServerSetting.iconType, shown as a
// circle once loaded; the default logo while it loads, when it fails, and when there is
// nothing to load.
Item {
    id: leading

    property server server
    // HomeController.leadingIconType.
    property int iconType: 2

    readonly property string source: LeadingIconSource.renderLeading(leading.server, leading.iconType)

    implicitWidth: 36
    implicitHeight: 36

    Image {
        objectName: "defaultLogo"
        anchors.fill: parent
        sourceSize.width: width
        sourceSize.height: height
        fillMode: Image.PreserveAspectFit
        // Off the UI thread: the first picture file loaded in the process loads every
        // image-format plug-in of the toolkit, which the first screen must not wait for.
        asynchronous: true
        source: AppAssets.embyLogo
        visible: image.status !== RoundedImage.Ready
    }

    RoundedImage {
        id: image
        objectName: "leadingImage"
        anchors.fill: parent
        radius: width / 2
        source: leading.source
        visible: status === RoundedImage.Ready
        onStatusChanged: {
            if (status === RoundedImage.Error)
                console.warn("server icon failed:", errorString)
        }
    }
}
