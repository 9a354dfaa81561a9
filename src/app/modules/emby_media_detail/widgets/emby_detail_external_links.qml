pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import kavul.framework
import kavul.core
import kavul.components

// "External_Links": a row of provider chips; they carry no action.
Column {
    id: section
    objectName: "embyDetailExternalLinks"

    // ExternalUrl values.
    // The item whose external links the chips show.
    property embyItem media

    visible: media.ExternalUrls.length > 0
    spacing: 6

    Label {
        x: 12
        objectName: "title"
        text: qsTr("External_Links")
        font.pixelSize: 16
        font.bold: true
        color: Theme.current.onSurface
    }
    ListView {
        x: 12
        width: section.width - 12
        height: 40
        orientation: ListView.Horizontal
        spacing: 8
        clip: true
        model: section.media.ExternalUrls
        delegate: Rectangle {
            id: chip
            objectName: "linkChip"
            required property externalUrl modelData
            readonly property string icon: DetailInfo.providerIcon(modelData.Name)
            height: 40
            width: chipRow.implicitWidth + 16
            radius: 8
            color: Theme.current.surfaceVariant
            Row {
                id: chipRow
                anchors.centerIn: parent
                spacing: 6
                Image {
                    objectName: "providerIcon"
                    visible: chip.icon !== ""
                    height: 18
                    sourceSize.height: 18
                    fillMode: Image.PreserveAspectFit
                    source: chip.icon
                }
                Text {
                    objectName: "linkIcon"
                    visible: chip.icon === ""
                    font.family: Glyphs.family
                    font.pixelSize: 18
                    text: "\ue157" // link
                    color: Theme.current.onSurface
                }
                Label {
                    text: chip.modelData.Name
                }
            }
        }
    }
}
