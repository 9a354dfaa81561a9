pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework
import kavul.components
import kavul.setting

// "/about": the program's icon, name and version.
SettingPage {
    id: page
    objectName: "aboutView"
    titleKey: "About"

    // Centred itself: a layout whose items do not fill its width is no wider than they are.
    ColumnLayout {
        objectName: "aboutColumn"
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: 40
        spacing: 12

        Image {
            Layout.alignment: Qt.AlignHCenter
            source: AppAssets.kavulPng
            sourceSize.width: 96
            sourceSize.height: 96
            fillMode: Image.PreserveAspectFit
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "Kavul"
            font.pixelSize: 28
            font.bold: true
            color: Theme.current.onSurface
        }
        Label {
            objectName: "versionText"
            Layout.alignment: Qt.AlignHCenter
            text: "v" + page.controller.version
            color: Theme.current.onSurface
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "第三方emby客户端"
            font.pixelSize: 12
            color: "grey"
        }
    }
}
