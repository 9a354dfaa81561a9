import QtQuick
import kavul.framework

// The line between two rows of a settings list (the settings pages, the user page, the
// per-title player options): 1 px across the full width, Material grey 800 in dark mode,
// grey 300 otherwise.
Rectangle {
    objectName: "settingDivider"

    // The installed theme follows the stored dark mode; the per-title options pass the flag
    // their page read.
    property bool dark: Theme.current.dark

    implicitWidth: parent ? parent.width : 0
    implicitHeight: 1
    color: dark ? "#FF424242" : "#FFE0E0E0"
}
