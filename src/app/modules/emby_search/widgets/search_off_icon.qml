pragma ComponentBehavior: Bound

import QtQuick
import kavul.framework
import kavul.components

// The Material "search_off" icon.
Text {
    property real size: 80

    text: "\uea76"
    font.family: Glyphs.family
    font.pixelSize: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    color: Theme.current.onSurfaceVariant
    renderType: Text.QtRendering
}
