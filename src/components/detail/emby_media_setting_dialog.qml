pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import kavul.framework
import kavul.components

// The per-title options dialog of the media page, shown as a sheet at the bottom of the
// screen: as tall as its rows, but at most two thirds of the screen's height and 50 pixels
// clear of its top; beyond that its rows scroll.
Rectangle {
    id: frame
    objectName: "mediaSettingDialog"

    required property EmbyDetailController controller

    readonly property real screenHeight: Window.window ? Window.window.height : 720
    implicitWidth: Window.window ? Window.window.width : 800
    implicitHeight: Math.min(setting.implicitHeight + setting.anchors.topMargin, screenHeight * 2 / 3, screenHeight - 50)
    radius: 16
    color: Theme.current.surface

    EmbyMediaSetting {
        id: setting
        anchors.fill: parent
        anchors.topMargin: 8
        playSetting: frame.controller.playSetting
        mpvSetting: frame.controller.mpvSetting
        isDarkMode: Theme.dark
        isLargeScreen: frame.controller.isLargeScreen
        type: frame.controller.item && frame.controller.item.Type ? frame.controller.item.Type : ""
    }
}
