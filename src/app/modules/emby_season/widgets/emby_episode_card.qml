pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework
import kavul.core
import kavul.components

// One episode of the season list: its thumbnail (with a check mark once played), number and
// name, run time and overview. A tap opens the episode page.
Item {
    id: card
    objectName: "embyEpisodeCard"

    property embyItem media
    property real thumbWidth: 160
    property real thumbHeight: thumbWidth * 9 / 16

    readonly property bool played: media.UserData.Played
    readonly property string heading: media.hasIndexNumber ? media.IndexNumber + ". " + media.Name : media.Name

    implicitHeight: column.implicitHeight + 16

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 12
        spacing: 8

        RowLayout {
            spacing: 12

            NetworkImgLayer {
                objectName: "thumbnail"
                Layout.preferredWidth: card.thumbWidth
                Layout.preferredHeight: card.thumbHeight
                url: ImageUrl.format(card.media.ImagesCustom.primary, Math.floor(card.thumbWidth))

                Text {
                    objectName: "playedMark"
                    anchors.top: parent.top
                    anchors.right: parent.right
                    anchors.margins: 4
                    visible: card.played
                    font.family: Glyphs.family
                    font.pixelSize: 22
                    text: Glyphs.of("check")
                    color: Theme.current.primaryContainer
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: 4

                Label {
                    objectName: "heading"
                    Layout.fillWidth: true
                    text: card.heading
                    font.bold: true
                    maximumLineCount: 2
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                    color: Theme.current.onSurface
                }
                Label {
                    objectName: "runTime"
                    text: DisplayText.tickToTimeWithSeconds(card.media.RunTimeTicks)
                    color: "grey"
                }
            }
        }

        Label {
            objectName: "overview"
            Layout.preferredWidth: card.width - 24
            text: card.media.Overview
            maximumLineCount: 6
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            color: "grey"
        }
    }

    Accessible.role: Accessible.Button
    Accessible.name: heading
    Accessible.onPressAction: card.open()
    activeFocusOnTab: true

    function open() {
        Router.toNamed(Routes.embyEpisodeDetail, {"id": card.media.Id}, {"media": card.media}, false)
    }

    TapHandler {
        objectName: "tapArea"
        onTapped: card.open()
    }
}
