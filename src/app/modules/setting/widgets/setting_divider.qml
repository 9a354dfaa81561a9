import QtQuick
import kavul.framework

// The line between two rows of a settings card; its grey follows the dark mode, which the
// settings controller applies to the theme.
Rectangle {
    objectName: "settingDivider"

    implicitWidth: parent ? parent.width : 0
    implicitHeight: 1
    height: 1
    color: Theme.current.dark ? "#FF424242" : "#FFE0E0E0"
}
