pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import kavul.framework
import kavul.core
import kavul.route_names

// A wrapping row of genre chips; a chip opens the filtered item list of that genre.
Flow {
    id: chips
    objectName: "embyDetailGenres"

    // The item whose genres the chips show.
    property embyItem media

    spacing: 6

    Repeater {
        model: chips.media.GenreItems
        delegate: Rectangle {
            id: chip
            objectName: "genreChip"
            required property genreItem modelData
            Accessible.role: Accessible.Link
            Accessible.name: modelData.Name
            Accessible.onPressAction: chip.open()
            activeFocusOnTab: true
            function open() {
                Router.toNamed(Routes.embyLibraryItem, {
                    parentId: "",
                    genreIds: !chip.modelData.hasId ? "" : String(chip.modelData.Id),
                    title: chip.modelData.Name,
                    type: "Video",
                    filter: ""
                })
            }
            width: name.implicitWidth + 16
            height: name.implicitHeight + 8
            radius: 10
            color: {
                const c = Theme.current.primaryContainer
                return Qt.rgba(c.r, c.g, c.b, 0.3)
            }
            Label {
                id: name
                anchors.centerIn: parent
                text: chip.modelData.Name
                font.pixelSize: 12
            }
            MouseArea {
                anchors.fill: parent
                onClicked: chip.open()
            }
        }
    }
}
