pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework
import kavul.components

// The choosers of the detail pages: mirror, version, audio and subtitle, each shown only
// when it has options. Shows the indexes it is given and reports a choice through the
// four signals (each with the chosen option's index); the page applies it.
Column {
    id: selection
    objectName: "embyDetailMediaSelection"

    signal mirrorPicked(int index)
    signal mediaSourcePicked(int index)
    signal audioPicked(int index)
    signal subtitlePicked(int index)

    // The rows of the four selectors.
    required property SelectOptionModel mirrors
    required property SelectOptionModel sources
    required property SelectOptionModel audios
    required property SelectOptionModel subtitles
    property int audioIndex: 0
    property int mediaSourceIndex: 0
    property int subtitleIndex: 0
    property int mirrorIndex: 0

    // Three quarters of the screen width less 20, but no wider than the room the page
    // gives the choosers (`maxWidth`), so that no chooser and no open list runs past the
    // window's edge beside the cover.
    property real maxWidth: Infinity
    property real selectWidth: Math.min((Window.window ? Window.window.width : 800) * 0.75 - 20, maxWidth)

    // One label column for the four, as wide as the longest label in the language shown.
    readonly property real labelWidth: Math.max(50, mirrorSelect.labelImplicitWidth, versionSelect.labelImplicitWidth,
                                                audioSelect.labelImplicitWidth, subtitleSelect.labelImplicitWidth)

    spacing: 6

    MediaSelect {
        id: mirrorSelect
        objectName: "mirrorSelect"
        labelWidth: selection.labelWidth
        visible: selection.mirrors.count > 0
        width: selection.selectWidth
        label: qsTr("Mirror")
        options: selection.mirrors
        selectedIndex: selection.mirrorIndex
        onChanged: index => selection.mirrorPicked(index)
    }
    MediaSelect {
        id: versionSelect
        objectName: "versionSelect"
        labelWidth: selection.labelWidth
        visible: selection.sources.count > 0
        width: selection.selectWidth
        label: qsTr("Version")
        options: selection.sources
        selectedIndex: selection.mediaSourceIndex
        onChanged: index => selection.mediaSourcePicked(index)
    }
    MediaSelect {
        id: audioSelect
        objectName: "audioSelect"
        labelWidth: selection.labelWidth
        visible: selection.audios.count > 0
        width: selection.selectWidth
        label: qsTr("Audio")
        options: selection.audios
        selectedIndex: selection.audioIndex
        onChanged: index => selection.audioPicked(index)
    }
    MediaSelect {
        id: subtitleSelect
        objectName: "subtitleSelect"
        labelWidth: selection.labelWidth
        visible: selection.subtitles.count > 0
        width: selection.selectWidth
        label: qsTr("Subtitle")
        options: selection.subtitles
        selectedIndex: selection.subtitleIndex
        onChanged: index => selection.subtitlePicked(index)
    }
}
