pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework
import kavul.components

// The app bar of the detail pages: back, the centred title, the played and favourite
// toggles and, for videos, the share and cast buttons, then a 10-pixel gap. Back is always
// usable; the others wait for the page's load.
ToolBar {
    id: appBar
    objectName: "appBar"

    required property EmbyDetailController controller
    property string title
    property bool isVideo
    // While the page loads only back can be used; the item's actions are dimmed.
    property bool loading: false

    background: Rectangle { color: Theme.current.surface }

    RowLayout {
        anchors.fill: parent
        spacing: 4

        ToolButton {
            objectName: "backButton"
            Accessible.name: qsTr("Back")
            contentItem: Glyph { name: "arrow_back"; size: 24 }
            onClicked: Router.back()
        }
        Label {
            objectName: "title"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: appBar.title
            font.pixelSize: 16
            font.bold: true
            elide: Text.ElideRight
            color: Theme.current.onSurface
        }
        ToolButton {
            id: played
            objectName: "playedButton"
            enabled: !appBar.loading
            opacity: enabled ? 1 : 0.38
            Accessible.name: qsTr("Played")
            Accessible.checkable: true
            Accessible.checked: on
            readonly property bool on: appBar.controller.isPlayed
            contentItem: Text {
                font.family: Glyphs.family
                font.pixelSize: 28
                // Centred in the button like the share and cast glyphs beside it.
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                // check_circle, or its outline
                text: played.on ? "\ue86c" : "\ue92d"
                color: played.on ? "green" : Theme.current.onSurface
            }
            onClicked: appBar.controller.togglePlayedAsync()
        }
        ToolButton {
            id: favorite
            objectName: "favoriteButton"
            enabled: !appBar.loading
            opacity: enabled ? 1 : 0.38
            Accessible.name: qsTr("Favorite")
            Accessible.checkable: true
            Accessible.checked: on
            readonly property bool on: appBar.controller.isFavorite
            contentItem: Text {
                font.family: Glyphs.family
                font.pixelSize: 28
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                // favorite, or its outline
                text: favorite.on ? "\ue87d" : "\ue87e"
                color: favorite.on ? "#FFC45A65" : Theme.current.onSurface
            }
            onClicked: appBar.controller.toggleFavoriteAsync()
        }
        ShareButton {
            visible: appBar.isVideo
            enabled: !appBar.loading
            opacity: enabled ? 1 : 0.38
            url: appBar.controller.playUrl
            Accessible.name: qsTr("External_player")
        }
        CastscreenButton {
            visible: appBar.isVideo
            enabled: !appBar.loading
            opacity: enabled ? 1 : 0.38
            url: appBar.controller.playUrl
            title: appBar.controller.castTitle
            media: appBar.controller.selectedMedia
            hasMedia: appBar.controller.hasSelectedMedia
            playbackInfo: appBar.controller.playbackInfo
            hasPlaybackInfo: appBar.controller.hasPlaybackInfo
            backCallback: appBar.controller.backCallback
        }
        Item { width: 10; height: 1 }
    }
}
