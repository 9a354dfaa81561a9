pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import kavul.framework
import kavul.core
import kavul.components

// The caption of MediaCardH: the film's or series' name (in the primary colour when
// highlighted), then the year of a film or "S1E3 - Pilot" (MediaCard.landscapeTitle and
// landscapeSubtitle, or the list model's roles of those names).
Column {
    id: content
    property string title
    property string subtitle
    property bool highlighted: false

    spacing: 2
    topPadding: 4

    Label {
        objectName: "title"
        width: content.width
        text: content.title
        elide: Text.ElideRight
        maximumLineCount: 1
        font.bold: true
        color: content.highlighted ? Theme.current.primary : Theme.current.onSurface
    }

    Label {
        objectName: "subtitle"
        width: content.width
        text: content.subtitle
        elide: Text.ElideRight
        maximumLineCount: 1
        font.pixelSize: 12
        color: "grey"
    }
}
