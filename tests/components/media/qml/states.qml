import QtQuick
import QtQuick.Controls
import kavul.framework
import kavul.components

// The loading layer over a button, the skeletons and the paging states.
Item {
    id: root
    width: 1280
    height: 720

    property bool loading: true
    property int clicks: 0
    property var paging: null

    LoadingOverlay {
        objectName: "overlay"
        width: 300
        height: 200
        isLoading: root.loading
        Button {
            objectName: "child"
            anchors.fill: parent
            text: "child"
            onClicked: root.clicks += 1
        }
    }

    ShimmerList { objectName: "shimmer"; x: 320; width: 900; cardWidth: 60; cardHeight: 100 }
    ContentPlaceholder { objectName: "twoLines"; x: 320; y: 200; width: 400 }
    ContentPlaceholder { objectName: "threeLines"; x: 740; y: 200; width: 400; lineType: ContentPlaceholder.ThreeLines }
    CustomFirstPageError { objectName: "firstPageError"; y: 300; width: 600; height: 300; pagingController: root.paging }
    CustomNewPageError { objectName: "newPageError"; x: 650; y: 300; pagingController: root.paging }
}
