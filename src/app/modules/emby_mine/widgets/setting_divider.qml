import QtQuick
import kavul.framework

// The user page's row divider: 1 px across the full width, darker in dark mode.
Rectangle {
    objectName: "settingDivider"
    width: parent ? parent.width : 0
    height: 1
    color: Theme.current.dark ? "#424242" : "#E0E0E0"
}
