pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import kavul.framework
import kavul.core
import kavul.components

// "MediaInfo": per media source its file name, container and size, the item's creation
// date, and a row of stream cards. Nothing, not even the title, when mediaSources is absent
// or empty.
Column {
    id: section
    objectName: "embyDetailStreams"

    // The EmbyItem whose sources the section shows.
    property embyItem media

    readonly property real step: ScreenHelper.getPortionAuto()

    readonly property bool hasSources: media.MediaSources.length > 0

    visible: hasSources
    spacing: 6

    Label {
        objectName: "title"
        text: qsTr("MediaInfo")
        font.pixelSize: 16
        font.bold: true
        color: Theme.current.onSurface
    }

    Repeater {
        objectName: "sources"
        model: section.media.MediaSources

        Column {
            id: sourceColumn
            objectName: "source"
            x: 16
            width: section.width - 16
            spacing: 4

            required property mediaSource modelData
            readonly property mediaSource source: modelData

            Label {
                objectName: "fileName"
                text: DetailInfo.fileName(sourceColumn.source.Path)
                font.pixelSize: 12
                font.bold: true
                color: Theme.current.onSurface
            }
            Row {
                spacing: 10
                Label {
                    objectName: "sizeLine"
                    text: DetailInfo.sourceLine(sourceColumn.source)
                    font.pixelSize: 12
                    font.bold: true
                    color: Theme.current.onSurface
                }
                Label {
                    objectName: "createdAt"
                    text: { void Tr.locale; return DetailInfo.createdAt(section.media) }
                    font.pixelSize: 12
                    font.bold: true
                    color: Theme.current.onSurface
                }
            }

            ScrollableWrapper {
                objectName: "streamRow"
                visible: sourceColumn.source.MediaStreams.length > 0
                width: sourceColumn.width
                height: visible ? sizers.tallest : 0
                flickable: list
                step: section.step
                duration: 300

                // Invisible copies of the cards give the row the height of the tallest, so
                // no card loses its last lines.
                Item {
                    id: sizers
                    visible: false
                    enabled: false
                    // Bumped as copies come and go; itemAt() alone is not watched.
                    property int made: 0
                    readonly property real tallest: {
                        void made
                        let h = 0
                        for (let i = 0; i < copies.count; ++i) {
                            const copy = copies.itemAt(i)
                            if (copy)
                                h = Math.max(h, copy.implicitHeight)
                        }
                        return h
                    }
                    Repeater {
                        id: copies
                        model: sourceColumn.source.MediaStreams
                        onItemAdded: sizers.made++
                        onItemRemoved: sizers.made++
                        MediaStreamCard {
                            required property mediaStream modelData
                            stream: modelData
                        }
                    }
                }

                ListView {
                    id: list
                    objectName: "streamList"
                    anchors.fill: parent
                    orientation: ListView.Horizontal
                    spacing: 12
                    rightMargin: 12
                    clip: true
                    model: sourceColumn.source.MediaStreams
                    delegate: MediaStreamCard {
                        required property mediaStream modelData
                        stream: modelData
                        height: list.height
                    }
                }
            }
            Item { width: 1; height: 6 }
        }
    }
}
