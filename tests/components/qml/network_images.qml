import QtQuick
import kavul.components

Item {
    id: root
    width: 1280
    height: 720
    property string url: ""
    property string type: ""
    property int layerWidth: 200

    NetworkImgLayer {
        objectName: "layer"
        width: root.layerWidth
        height: 300
        url: root.url
        type: root.type
    }

    Item {
        objectName: "stack"
        x: 400
        width: 300
        height: 200
        PBadge { objectName: "primaryBadge"; text: "12"; atTop: 6; atRight: 6 }
        PBadge { objectName: "grayBadge"; text: "8.1"; type: "gray"; atBottom: 6; atLeft: 6 }
    }

    Image {
        objectName: "bundledLogo"
        x: 800
        width: 64
        height: 64
        sourceSize.width: 64
        source: AppAssets.embyLogo
    }

    readonly property string fontFamily: Glyphs.family
    readonly property string personGlyph: Glyphs.of("person_outline")
    readonly property string movieGlyph: Glyphs.of("movie")
}
