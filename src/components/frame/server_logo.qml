pragma ComponentBehavior: Bound

import QtQuick
import kavul.framework
import kavul.core
import kavul.components

// The current server's logo in a server page's app bar: the logo picture when it is a web
// address or a bundled icon's data address (the Emby picture while it loads and when it
// fails), else the Emby picture. A tap
// goes back, once no second tap can follow; a double tap emits doubleTapped instead.
Item {
    id: logo
    objectName: "serverLogo"

    property server server

    signal doubleTapped()

    readonly property string networkLogo: ServerInfo.networkLogo(logo.server)
    readonly property bool showsNetworkLogo: networkLogo !== "" && picture.status === RoundedImage.Ready

    implicitWidth: 40
    implicitHeight: 40

    Image {
        objectName: "embyLogo"
        anchors.centerIn: parent
        width: 30
        height: 30
        sourceSize.width: 30
        sourceSize.height: 30
        source: AppAssets.embyLogo
        visible: !logo.showsNetworkLogo
    }

    RoundedImage {
        id: picture
        objectName: "networkLogo"
        anchors.centerIn: parent
        width: 30
        height: 30
        radius: 15
        source: logo.networkLogo
        visible: logo.showsNetworkLogo
        onStatusChanged: {
            if (status === RoundedImage.Error)
                ServerInfo.logoFailed(errorString)
        }
    }

    Timer {
        id: singleTap
        interval: Qt.styleHints.mouseDoubleClickInterval
        onTriggered: Router.back()
    }

    MouseArea {
        objectName: "tapArea"
        Accessible.role: Accessible.Button
        Accessible.name: qsTr("Back")
        Accessible.onPressAction: Router.back()
        activeFocusOnTab: true
        // The second release of a double tap may report a click of its own.
        property real lastDoubleTap: 0
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            if (Date.now() - lastDoubleTap < Qt.styleHints.mouseDoubleClickInterval)
                return
            singleTap.restart()
        }
        onDoubleClicked: {
            lastDoubleTap = Date.now()
            singleTap.stop()
            logo.doubleTapped()
        }
    }
}
