pragma ComponentBehavior: Bound

import QtQuick
import kavul.framework
import kavul.components

// One icon of the Material Icons font, `size` pixels square.
Text {
    id: glyph
    property string name: ""
    property real size: 24

    text: Glyphs.of(name)
    font.family: Glyphs.family
    font.pixelSize: size
    width: size
    height: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    color: Theme.current.onSurface
    renderType: Text.QtRendering
}
