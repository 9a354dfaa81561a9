pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import kavul.framework
import kavul.core

// The two caption lines of a portrait card: the item's name, then a smaller second line.
Column {
    id: content
    property embyItem media
    property string title: media.Name
    property string subtitle

    spacing: 2
    topPadding: 4

    Label {
        objectName: "title"
        width: content.width
        text: content.title
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        maximumLineCount: 1
        color: Theme.current.onSurface
    }

    Label {
        objectName: "subtitle"
        width: content.width
        text: content.subtitle
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        maximumLineCount: 1
        font.pixelSize: 12
        color: Theme.current.outline
    }
}
