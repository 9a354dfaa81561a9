pragma ComponentBehavior: Bound

import QtQuick
import kavul.framework
import kavul.components

// The caption of MediaCardV: the name, then the production year (or "None").
MediaCaption {
    id: content
    subtitle: { void Tr.locale; return MediaCard.yearText(content.media) }
}
