pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import kavul.framework
import kavul.components

// The caption of MediaCardS: the name, then the name of the server the result came from.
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
        text: content.media && content.media.ServerName !== undefined ? content.media.ServerName : ""
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        maximumLineCount: 1
        font.pixelSize: 12
        color: Theme.current.outline
    }
}
