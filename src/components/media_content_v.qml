pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import kavul.framework
import kavul.components

// The caption of MediaCardV: the name, then the production year (or "None").
Column {
    id: content
    property var media

    spacing: 2
    topPadding: 4

    Label {
        objectName: "title"
        width: content.width
        text: content.media && content.media.Name !== undefined ? content.media.Name : ""
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        maximumLineCount: 1
        color: Theme.current.onSurface
    }

    Label {
        objectName: "subtitle"
        width: content.width
        text: { void Tr.locale; return MediaCard.yearText(content.media) }
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        maximumLineCount: 1
        font.pixelSize: 12
        color: Theme.current.outline
    }
}
