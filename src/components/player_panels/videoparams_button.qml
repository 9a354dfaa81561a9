pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import kavul.framework
import kavul.player_panels

// The information button; its panel (a quarter of the window wide, at most 150 high, 10 from
// the top and right edges) follows `videoInfo` (its present texts, in order) while open.
// The panel leaves the keys to the player, except Escape, which closes it.
PanelIconButton {
    id: button
    objectName: "videoparamsButton"

    property videoInfo videoInfo

    readonly property bool panelOpen: panel.opened

    iconName: "info_outline"
    iconSize: 24
    Accessible.name: qsTr("Media_info")
    onClicked: panel.open()

    Shortcut {
        sequence: "Esc"
        enabled: panel.opened
        onActivated: panel.close()
    }

    PopupPressGuard { popup: panel }

    Popup {
        id: panel
        objectName: "videoparamsPanel"
        parent: Overlay.overlay
        readonly property real areaWidth: parent ? parent.width : 800
        x: areaWidth - width - 10
        y: 10
        width: areaWidth / 4
        height: Math.min(150, content.implicitHeight + topPadding + bottomPadding)
        padding: 12
        modal: false
        // Not CloseOnEscape: that would hold every key of the window while the panel is open.
        // A press beside it closes it through the guard.
        closePolicy: Popup.NoAutoClose
        background: Rectangle { radius: 12; color: Theme.current.surface }

        Column {
            id: content
            width: parent.width
            spacing: 4
            Label {
                objectName: "paramsTitle"
                text: { void Tr.locale; return Tr.tr("Media_info") }
                font.pixelSize: 14
                font.weight: Font.Medium
                color: Theme.current.onSurface
            }
            Repeater {
                model: button.videoInfo.labels
                delegate: VideoparamsRow {
                    required property int index
                    required property string modelData
                    width: content.width
                    label: modelData
                    value: button.videoInfo.texts[index]
                }
            }
        }
    }
}
