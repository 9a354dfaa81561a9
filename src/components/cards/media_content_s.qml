pragma ComponentBehavior: Bound

import QtQuick
import kavul.components

// The caption of MediaCardS: the name, then the name of the server the result came from.
MediaCaption {
    id: content
    subtitle: content.media.ServerName
}
