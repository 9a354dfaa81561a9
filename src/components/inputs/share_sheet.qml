pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework
import kavul.components

// The external-player sheet: PotPlayer, VLC, or copy the address. None of the buttons
// closes the sheet.
Item {
    id: sheet
    objectName: "shareSheet"
    property string url: ""

    implicitWidth: panel.width
    implicitHeight: panel.implicitHeight + 32

    ColumnLayout {
        id: panel
        anchors.horizontalCenter: parent.horizontalCenter
        y: 16
        width: Math.max(300, Math.min(500, sheet.parent ? sheet.parent.width - 32 : 400))
        spacing: 12

        Label {
            objectName: "title"
            text: qsTr("External_player")
            font.pixelSize: 18
            font.bold: true
        }

        Label {
            objectName: "note"
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            text: qsTr("Player_position_could_not_recorded")
            color: Theme.current.onSurfaceVariant
        }

        Flow {
            Layout.fillWidth: true
            spacing: 16

            ToolButton {
                objectName: "potplayerButton"
                implicitWidth: 64
                implicitHeight: 64
                contentItem: Image {
                    source: AppAssets.potplayerLogo
                    sourceSize.width: 44
                    sourceSize.height: 44
                    fillMode: Image.PreserveAspectFit
                }
                Accessible.name: "PotPlayer"
                onClicked: ExternalPlayer.openApp(ExternalPlayer.potplayerPrefix + sheet.url)
            }

            ToolButton {
                objectName: "vlcButton"
                implicitWidth: 64
                implicitHeight: 64
                contentItem: Image {
                    source: AppAssets.vlcLogo
                    sourceSize.width: 44
                    sourceSize.height: 44
                    fillMode: Image.PreserveAspectFit
                }
                Accessible.name: "VLC"
                onClicked: ExternalPlayer.openApp(ExternalPlayer.vlcPrefix + sheet.url)
            }

            ToolButton {
                objectName: "copyButton"
                implicitWidth: 64
                implicitHeight: 64
                contentItem: Text {
                    font.family: Glyphs.family
                    font.pixelSize: 36
                    text: MediaIcons.contentCopy
                    color: Theme.current.onSurface
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                Accessible.name: qsTr("Track_uri_is_copied")
                onClicked: ExternalPlayer.copy(sheet.url)
            }
        }
    }
}
