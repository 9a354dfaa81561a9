import QtQuick
import kavul.framework

// The line between two rows of a settings card; its grey follows the settings
// controller's dark mode.
Rectangle {
    objectName: "settingDivider"

    readonly property var controller: Services.find("SettingController")

    implicitWidth: parent ? parent.width : 0
    implicitHeight: 1
    height: 1
    color: controller && controller.isDarkMode ? "#FF424242" : "#FFE0E0E0"
}
