pragma ComponentBehavior: Bound

import QtQuick
import kavul.framework
import kavul.components

// The caption of MediaCardV: the name, then the production year (or "None"); a list's
// delegate gives its model's `yearText`.
MediaCaption {
    id: content
    property string yearText: { void Tr.locale; return MediaCard.yearText(content.media) }
    subtitle: content.yearText
}
